#pragma once
// The Git window's model: what the Git window keeps between frames, with no GPU: its state, views,
// tabs, selections and ports.
//   config_editor_host.h  what the window lends the configuration editor and apply_config
//   context_menu_item.h   ContextMenuItem, one row of the right-click menu
//   dialog_state.h        DialogState, the one open modal dialog of a view
//   file_selection.h      FileSelection, the selected files of one File Status list
//   git_window_state.h    the Git window's plain state, apart from its GPU side
//   graph_lanes.h         the history graph's lane layout, computed once per snapshot
//   menu_action.h         MenuAction, what a row of the right-click menu runs
//   pending_open.h        PendingOpen, a folder being opened while git names its repository
//   repo_tab.h            RepoTab, one tab with its parked view and commit draft
//   repo_view.h           RepoView, what the window shows of one repository (with
//                         file_selection.h, dialog_state.h, context_menu_item.h, menu_action.h)
//   session_persist.h     persist_session: the window's part of session.json
//   stash_ref.h           stash_ref_of, the stash reference at the head of a stash-list line
//   text_span.h           a coloured stretch of a drawn text
//   window_ports.h        clock, job starter and commit field interfaces
#include "app/model/config_editor_host.h"
#include "app/model/context_menu_item.h"
#include "app/model/dialog_state.h"
#include "app/model/file_selection.h"
#include "app/model/git_window_state.h"
#include "app/model/graph_lanes.h"
#include "app/model/menu_action.h"
#include "app/model/pending_open.h"
#include "app/model/repo_tab.h"
#include "app/model/repo_view.h"
#include "app/model/session_persist.h"
#include "app/model/stash_ref.h"
#include "app/model/text_span.h"
#include "app/model/window_ports.h"
