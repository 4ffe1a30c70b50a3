#include "app/config_apply.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>

#include "app/actions/repo_tabs.h"
#include "app/actions/worker_jobs.h"
#include "app/layout/tab_strip.h"
#include "config/config_reloads.h"
#include "editor/config_editor.h"
#include "platform/trace.h"

namespace tolvan {
namespace {

constexpr std::string_view kMessagePrefix = "init.lua: ";

Theme configured_theme(const Config& config) {
  if (config.theme) return *config.theme;
  if (std::optional<Theme> eink = builtin_theme("eink")) return std::move(*eink);
  return Theme::fallback();
}

// A period below 50 ms would blink the caret every frame; a day is as good as
// never and keeps the deadline arithmetic far from overflowing.
std::chrono::milliseconds blink_period(const Config& config) {
  const std::uint64_t ms = config.cursor_blink_ms.value_or(530);
  return std::chrono::milliseconds(std::clamp<std::uint64_t>(ms, 50, 86'400'000));
}

void apply_status_message(GitWindowState& w, const ConfigLoad& load) {
  if (load.error) {
    show_window_message(w,
                        std::string(kMessagePrefix) + std::string(first_error_line(*load.error)));
    return;
  }
  if (w.status_message && w.status_message->starts_with(kMessagePrefix)) {
    w.status_message.reset();
    w.status_message_at.reset();
  }
}

// A width change takes effect without a slide: every tab jumps to its new slot.
void apply_tab_width(GitWindowState& w, float width) {
  if (width != w.tab_width) {
    w.tab_width = width;
    w.tab_positions.clear();
  }
  if (w.tab_positions.size() != w.tabs.size()) {
    w.tab_positions.resize(w.tabs.size());
    for (std::size_t i = 0; i < w.tabs.size(); ++i) {
      w.tab_positions[i] = static_cast<float>(i) * w.tab_width;
    }
  }
  const TabStripMetrics m = tab_strip_metrics(w);
  w.tab_scroll = static_cast<float>(std::fmin(std::fmax(w.tab_scroll, 0.0f), m.overflow));
}

Instant now(const GitWindowState& w) {
  return w.ports.clock ? w.ports.clock->now() : std::chrono::steady_clock::now();
}

// Whether the editor's status line may take a message about loading: a failed
// save keeps its message until a save succeeds (the file on disk is not what
// the user typed), and unsaved edits over another program's file keep the
// notice that saving will overwrite it.
bool editor_status_free(const ConfigEditor& editor) {
  return !editor.state.save_failed && editor.state.outside_change == DiskChange::None;
}

// A newer text waits behind a load stuck past its time: both windows say so.
void show_still_running(GitWindowState& w) {
  trace_mark("config_still_running");
  const std::string message = std::string(kMessagePrefix) + std::string(kConfigLoadStillRunning);
  show_message(w, message);
  if (w.config_editor && editor_status_free(*w.config_editor)) {
    ConfigEditor& editor = *w.config_editor;
    editor.state.status_text = message;
    editor.state.status_is_error = true;
    editor.request_redraw();
  }
}

void apply_to_editor(ConfigEditor& editor, const GitWindowState& w, const ConfigEditorHost& host,
                     const ConfigLoad& load) {
  editor.state.title_bar_height = w.editor_title_height;
  editor.state.document.set_font_family(host.fonts, w.ui_font);
  editor.state.document.needs_highlight = true;
  editor.set_static_texts(host.fonts, w.ui_font);
  editor.request_redraw();
  if (!editor_status_free(editor)) {
    // Neither "Saved and applied" nor an error of the file on disk may take the
    // place of the save's failure or of the notice about another program's file.
  } else if (load.timed_out) {
    // Not a Lua error: the load may still be running (in a C call that does not
    // return), and what was saved is on disk; the defaults are what is in use.
    editor.state.status_text = "Saved, but init.lua " + *load.error;
    editor.state.status_is_error = true;
  } else if (load.error) {
    editor.state.status_text = "Lua error, using defaults: " + *load.error;
    editor.state.status_is_error = true;
  } else if (!editor.state.document.read_only()) {
    editor.state.status_text = "Saved and applied";
    editor.state.status_is_error = false;
  }
  editor.request_redraw();
}

}  // namespace

std::string_view first_error_line(std::string_view error) {
  std::string_view line = error.substr(0, error.find('\n'));
  if (line.size() < error.size() && line.ends_with('\r')) line.remove_suffix(1);
  return line;
}

void apply_config(GitWindowState& w, const ConfigEditorHost& host) {
  trace_mark("config_request");
  if (host.config_loads == nullptr) return;
  switch (host.config_loads->request(now(w))) {
    case ConfigReloads::Request::Started:
    case ConfigReloads::Request::Waiting:
    case ConfigReloads::Request::Loading:
      // Applied when the load's end arrives, or its time is up.
      return;
    case ConfigReloads::Request::Stuck:
      show_still_running(w);
      return;
    case ConfigReloads::Request::StuckSame:
      // A save of the very text that is stuck: its answer again, so the save
      // is not left without one.
      apply_config_load(w, host, config_took_too_long());
      return;
  }
}

void config_load_ended(GitWindowState& w, const ConfigEditorHost& host, std::uint64_t load) {
  if (host.config_loads == nullptr) return;
  if (const std::optional<ConfigLoad> result = host.config_loads->ended(load, now(w)))
    apply_config_load(w, host, *result);
}

std::optional<Instant> expire_config_load(GitWindowState& w, const ConfigEditorHost& host) {
  if (host.config_loads == nullptr) return std::nullopt;
  if (const std::optional<ConfigLoad> defaults = host.config_loads->expire(now(w))) {
    apply_config_load(w, host, *defaults);
    if (host.config_loads->waiting()) show_still_running(w);
  }
  return host.config_loads->deadline();
}

void apply_config_load(GitWindowState& w, const ConfigEditorHost& host, const ConfigLoad& load) {
  const Config& config = load.config;
  apply_status_message(w, load);

  w.theme = configured_theme(config);
  w.ui_font = config.ui_font.value_or("JetBrains Mono");
  w.cursor_blink = config.cursor_blink.value_or(true);
  w.blink_period = blink_period(config);
  w.key_chords = config.keys;
  const bool all_branches = config.git_history_all_branches.value_or(true);
  const bool all_branches_changed = all_branches != w.all_branches;
  w.all_branches = all_branches;
  w.tab_reorder = config.tab_reorder.value_or(true);
  w.animations = config.animations.value_or(true);
  w.restore_tabs = config.restore_tabs.value_or(true);
  w.tab_bar_height = configured_size(config.tab_bar_height, 20, 30);
  w.editor_title_height = w.tab_bar_height;

  apply_tab_width(w, configured_size(config.tab_bar_width, 48, 180));

  if (host.git_texts != nullptr) host.git_texts->set_ui_font(w.ui_font);
  if (all_branches_changed) refresh_repository_async(w);
  request_redraw(w);

  if (w.config_editor) apply_to_editor(*w.config_editor, w, host, load);
  trace_mark("config_applied");
}

void config_changed(GitWindowState& w, const ConfigEditorHost& host) {
  if (w.config_editor) w.config_editor->check_disk(host.fonts);
  apply_config(w, host);
  request_redraw(w);
}

}  // namespace tolvan
