/*
 * Forwards each kind of thread job to its matching spawn function in the git backend. It also
 * adapts the window's commit TextField to the draft interface. Every text change reshapes the
 * field through the fonts held with it.
 */
#include "app/model/window_ports.h"

#include <utility>

#include "field/text_field.h"
#include "git/refresh.h"
#include "git/runner.h"

namespace tolvan {

void ThreadJobStarter::start_refresh(GitEventSink sink, std::string folder, bool all_branches,
                                     std::uint64_t sequence,
                                     std::optional<std::string> known_refs) {
  // The preview setting chosen at construction goes along with every refresh.
  spawn_refresh(std::move(sink), std::move(folder), all_branches, sequence, std::move(known_refs),
                previews_);
}

void ThreadJobStarter::start_job(GitEventSink sink, GitJob job) {
  spawn_git_job(std::move(sink), std::move(job));
}

void ThreadJobStarter::start_diff(GitEventSink sink, DiffRequest request) {
  spawn_diff_job(std::move(sink), std::move(request));
}

std::expected<void, std::string> ThreadJobStarter::start_toplevel(GitEventSink sink,
                                                                  TopLevelRequest request) {
  // Only this start hands a result back to the caller, passed through unchanged from
  // spawn_toplevel_job.
  return spawn_toplevel_job(std::move(sink), std::move(request));
}

std::string TextFieldDraft::text() const { return field_.text(); }

void TextFieldDraft::set_text(std::string_view text) { field_.set_text(fonts_, text); }

void TextFieldDraft::put_back(std::string_view text) {
  field_.set_text(fonts_, text);
  // Moving to BufferEnd after setting the text leaves the caret past the message's end.
  field_.motion(fonts_, Motion::BufferEnd, false);
}

}  // namespace tolvan
