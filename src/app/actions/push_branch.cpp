#include "app/actions/push_branch.h"

#include <algorithm>
#include <utility>

#include "app/actions/worker_jobs.h"
#include "git/remote_ref.h"

namespace tolvan {
namespace {

// A remote or branch name that begins with "-" would reach git as an option: a
// current branch named "--force" or a remote named "--mirror" (both of which git
// lets a repository hold) would turn the push into a forced or mirroring one.
bool refuse_option_like(GitWindowState& w, const std::string& name) {
  if (name.empty() || name.front() != '-') return false;
  show_message(w, "invalid name: " + name);
  return true;
}

}  // namespace

std::optional<std::string> default_push_remote(const std::optional<std::string>& upstream_ref,
                                               const std::vector<RemoteRefspecs>& fetch_refspecs,
                                               const std::vector<std::string>& remotes) {
  if (remotes.empty()) return std::nullopt;
  const auto listed = [&](const std::string& name) {
    return std::find(remotes.begin(), remotes.end(), name) != remotes.end();
  };
  // The upstream's remote is read the way git maps the ref, not from its name:
  // "up/stream/main" may be up/stream's main or up's stream/main.
  if (upstream_ref) {
    std::optional<std::string> remote = sole_remote_of(*upstream_ref, fetch_refspecs);
    if (remote && listed(*remote)) return remote;
  }
  if (listed("origin")) return std::string("origin");
  return remotes.front();
}

std::optional<std::string> current_upstream_ref(const RepoView& view) {
  if (!view.current_branch) return std::nullopt;
  for (const BranchRef& b : view.branches) {
    if (!b.is_remote && b.name == *view.current_branch) {
      if (b.upstream.empty()) return std::nullopt;
      return b.upstream;
    }
  }
  return std::nullopt;
}

std::optional<std::string> default_push_remote(const RepoView& view) {
  return default_push_remote(current_upstream_ref(view), view.fetch_refspecs, view.remotes);
}

void push_current_branch(GitWindowState& w, const std::optional<std::string>& remote,
                         bool set_upstream) {
  CommandLine line{"push"};
  std::optional<std::string> target = remote;
  if (!w.view.upstream || set_upstream) {
    line.push_back("-u");
    if (!target) target = default_push_remote(w.view);
    if (!target) {
      show_message(w, "no remotes configured");
      return;
    }
  } else if (!target) {
    start_git_job(w, {std::move(line)});
    return;
  }
  if (refuse_option_like(w, *target)) return;
  line.push_back(*target);
  if (!w.view.current_branch) {
    show_message(w, "no branch to push");
    return;
  }
  if (refuse_option_like(w, *w.view.current_branch)) return;
  line.push_back(*w.view.current_branch);
  start_git_job(w, {std::move(line)});
}

}  // namespace tolvan
