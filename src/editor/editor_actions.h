#pragma once
// What the configuration editor does with its file, for a key, an answer to the
// save prompt or the application: saving (a file another program changed or
// deleted is replaced only after asking), closing (unsaved edits ask first),
// loading again, checking the disk, and the status line and prompt these leave.
#include "document/document.h"
#include "editor/editor_state.h"

namespace tolvan {

class FontSystem;

// The outcome at once for a document without unsaved changes; otherwise the
// save prompt shows (holding the outcome) and the answer is Nothing.
EditorOutcome request_editor_close(EditorState& e, EditorOutcome outcome);

// Saves and answers `on_success` once the file is written. A file that another
// program changed or deleted since the editor last loaded or saved it is
// replaced only with `OutsideChange::Overwrite`: otherwise nothing is written,
// the status line says what happened on disk, and the prompt asks whether to
// overwrite it, holding `on_success` for its Save. On failure the status line
// says why, in the error colour. Nothing unless saved.
EditorOutcome save_editor_document(EditorState& e, EditorOutcome on_success,
                                   OutsideChange outside = OutsideChange::Refuse);

// The prompt's answer: Save saves (over an outside change too, when that was
// the question), Don't save gives the held outcome, Cancel leaves everything.
EditorOutcome answer_save_prompt(EditorState& e, PromptButton button);

// Loads the file again and requests a redraw; the status line says when the
// file opened read-only, and drops that notice once it opens editable.
void reload_editor_document(EditorState& e, FontSystem& fonts);

// After a change notice, and when the window gains the focus: without unsaved
// edits a file whose last-write time changed is loaded again; with them the
// text stays, and the status line says that the file changed (or was deleted)
// on disk and that saving will overwrite it, until a save or a reload, or until
// the file is back as the editor last saw it.
void check_editor_disk(EditorState& e, FontSystem& fonts);

// The status line's read-only notice: shown while the file is read-only, and
// replaced by the ready line once it opens editable, unless something else has
// been said since.
void note_read_only(EditorState& e);

}  // namespace tolvan
