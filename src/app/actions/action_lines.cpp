#include "app/actions/action_lines.h"

#include <algorithm>
#include <initializer_list>
#include <utility>

#include "app/model/repo_view.h"
#include "git/classify.h"
#include "platform/unicode.h"

namespace tolvan {
namespace {

bool is_local_branch(const std::vector<BranchRef>& branches, std::string_view name) {
  return std::any_of(branches.begin(), branches.end(),
                     [&](const BranchRef& b) { return !b.is_remote && b.name == name; });
}

ActionLines one(CommandLine line) {
  ActionLines out;
  out.lines.push_back(std::move(line));
  return out;
}

ActionLines refused(std::string message) {
  ActionLines out;
  out.message = std::move(message);
  return out;
}

// The first of `names` that git would read as an option, if any.
std::optional<std::string_view> first_option_like(std::initializer_list<std::string_view> names) {
  for (std::string_view name : names) {
    if (reads_as_option(name)) return name;
  }
  return std::nullopt;
}

// A branch's name as the side panel lists it: without refs/heads/ or
// refs/remotes/ (an upstream may be a local branch); any other ref in full.
std::string_view short_ref_name(std::string_view ref) {
  for (std::string_view prefix : {"refs/heads/", "refs/remotes/"}) {
    if (ref.starts_with(prefix)) return ref.substr(prefix.size());
  }
  return ref;
}

CommandLine with_paths(CommandLine head, const std::vector<std::string>& paths) {
  head.insert(head.end(), paths.begin(), paths.end());
  return head;
}

}  // namespace

bool reads_as_option(std::string_view name) { return !name.empty() && name.front() == '-'; }

std::string invalid_name_message(std::string_view name) {
  return "invalid name: " + utf8_lossy(name);
}

ActionLines fetch_lines() { return one({"fetch", "--all"}); }

ActionLines pull_lines() { return one({"pull"}); }

ActionLines create_branch_lines(std::string_view name) {
  if (name.empty()) return {};
  if (reads_as_option(name)) return refused(invalid_name_message(name));
  return one({"checkout", "-b", std::string(name)});
}

ActionLines create_tag_lines(std::string_view name) {
  if (name.empty()) return {};
  if (reads_as_option(name)) return refused(invalid_name_message(name));
  return one({"tag", std::string(name)});
}

ActionLines stash_push_lines(const StashOptions& options, std::string_view message) {
  CommandLine line{"stash", "push"};
  if (options.include_untracked) line.push_back("--include-untracked");
  if (options.include_ignored) line.push_back("--all");
  if (options.keep_index) line.push_back("--keep-index");
  if (options.only_staged) line.push_back("--staged");
  // "-m" takes the next argument whatever it begins with, so a message may.
  if (!message.empty()) {
    line.push_back("-m");
    line.emplace_back(message);
  }
  // git's own pathspec for a whole-tree stash is ":/", which under literal
  // pathspecs names nothing: untracked files would be stashed but stay, and
  // "--keep-index" would stop halfway, after the reset, with the staged change
  // only in the stash. "." from the top folder (where every job runs) names the
  // same whole tree and stays literal, for every combination of options.
  line.push_back("--");
  line.push_back(".");
  return one(std::move(line));
}

ActionLines apply_stash_lines(const std::optional<std::string>& reference) {
  if (!reference || reference->empty()) return {};
  if (reads_as_option(*reference)) return refused(invalid_name_message(*reference));
  ActionLines out = one({"stash", "apply", *reference});
  out.expect_conflicts = true;
  return out;
}

ActionLines discard_all_lines() {
  ActionLines out;
  out.lines = {{"reset", "--hard"}, {"clean", "-fd"}};
  return out;
}

ActionLines discard_files_lines(const std::vector<std::string>& paths,
                                const std::vector<StatusEntry>& status, bool staged) {
  ActionLines out;
  if (paths.empty()) return out;
  if (!staged) {
    std::vector<std::string> tracked;
    std::vector<std::string> unmerged;
    std::vector<std::string> untracked;
    for (const std::string& path : with_original_paths(paths, status, false)) {
      const StatusEntry* e = status_entry_of(status, path);
      if (e != nullptr && e->y == U'?') {
        untracked.push_back(path);
      } else if (e != nullptr && is_unmerged(*e)) {
        unmerged.push_back(path);
      } else {
        tracked.push_back(path);
      }
    }
    // Restored from the index, not from HEAD: the staged change of the same file
    // is the user's work too and stays.
    if (!tracked.empty()) out.lines.push_back(with_paths({"checkout", "--"}, tracked));
    // A conflicted file has no single version in the index to go back to; its
    // discard takes HEAD's, which also ends the conflict.
    if (!unmerged.empty()) out.lines.push_back(with_paths({"checkout", "HEAD", "--"}, unmerged));
    if (!untracked.empty()) out.lines.push_back(with_paths({"clean", "-fq", "--"}, untracked));
    return out;
  }
  const NewFileSplit split = split_new_files(paths, status);
  // The original path of a staged rename is gone from the index: restoring it
  // from HEAD brings the old file back, while its new end goes with the new files.
  std::vector<std::string> restored = split.other_files;
  for (const std::string& path : with_original_paths(paths, status, true)) {
    const bool listed = std::find(paths.begin(), paths.end(), path) != paths.end();
    if (!listed && std::find(restored.begin(), restored.end(), path) == restored.end()) {
      restored.push_back(path);
    }
  }
  if (!restored.empty()) {
    out.lines.push_back(with_paths({"checkout", "HEAD", "--"}, restored));
  }
  if (!split.new_files.empty()) {
    out.lines.push_back(with_paths({"reset", "-q", "--"}, split.new_files));
    out.lines.push_back(with_paths({"clean", "-fq", "--"}, split.new_files));
  }
  return out;
}

ActionLines rename_branch_lines(const std::optional<std::string>& old_name,
                                std::string_view new_name) {
  if (!old_name || old_name->empty() || new_name.empty() || *old_name == new_name) return {};
  if (auto bad = first_option_like({*old_name, new_name}))
    return refused(invalid_name_message(*bad));
  return one({"branch", "-m", *old_name, std::string(new_name)});
}

ActionLines merge_commit_lines(const std::vector<CommitEntry>& commits,
                               const std::optional<std::string>& picked, bool commit_immediately) {
  if (commits.empty()) return refused("no history to merge from");
  if (!picked) return refused("pick a commit to merge");
  if (!commit_row(commits, picked)) return {};
  const std::string& hash = *picked;
  if (reads_as_option(hash)) return refused(invalid_name_message(hash));
  CommandLine line{"merge"};
  if (!commit_immediately) line.push_back("--no-commit");
  line.push_back(hash);
  ActionLines out = one(std::move(line));
  out.expect_conflicts = true;
  return out;
}

ActionLines merge_into_current_lines(std::string_view branch,
                                     const std::vector<std::string>& tags) {
  if (reads_as_option(branch)) return refused(invalid_name_message(branch));
  // git reads a bare name that is both a tag and a branch as the tag.
  const bool shared = std::find(tags.begin(), tags.end(), branch) != tags.end();
  ActionLines out =
      one({"merge", shared ? "refs/heads/" + std::string(branch) : std::string(branch)});
  out.expect_conflicts = true;
  return out;
}

ActionLines checkout_lines(std::string_view name) {
  if (reads_as_option(name)) return refused(invalid_name_message(name));
  return one({"checkout", std::string(name), "--"});
}

ActionLines checkout_tag_lines(std::string_view tag) {
  if (reads_as_option(tag)) return refused(invalid_name_message(tag));
  return one({"checkout", "refs/tags/" + std::string(tag), "--"});
}

ActionLines checkout_remote_ref_lines(std::string_view ref) {
  if (reads_as_option(ref)) return refused(invalid_name_message(ref));
  return one({"checkout", "refs/remotes/" + std::string(ref), "--"});
}

ActionLines checkout_remote_branch_lines(std::string_view name, const RemoteBranchParts& parts,
                                         const std::vector<BranchRef>& branches) {
  if (auto bad = first_option_like({parts.remote, parts.branch}))
    return refused(invalid_name_message(*bad));
  const std::string tracking = "refs/remotes/" + std::string(name);
  const auto local = std::find_if(branches.begin(), branches.end(), [&](const BranchRef& b) {
    return !b.is_remote && b.name == parts.branch;
  });
  if (local != branches.end()) {
    if (local->upstream == tracking) return checkout_lines(parts.branch);
    const std::string branch = "local branch " + utf8_lossy(parts.branch);
    if (local->upstream.empty()) return refused(branch + " has no upstream");
    return refused(branch + " tracks " + utf8_lossy(short_ref_name(local->upstream)));
  }
  const std::string& branch = parts.branch;
  ActionLines out;
  out.lines = {
      {"checkout", "--no-track", "-b", branch, tracking, "--"},
      {"config", "branch." + branch + ".remote", parts.remote},
      {"config", "branch." + branch + ".merge", "refs/heads/" + branch},
  };
  return out;
}

std::vector<std::string> local_branch_refs(const std::vector<std::string>& refs,
                                           const std::vector<BranchRef>& branches) {
  std::vector<std::string> out;
  for (const std::string& ref : refs) {
    if (is_local_branch(branches, ref)) out.push_back(ref);
  }
  return out;
}

ActionLines checkout_history_commit_lines(const std::vector<CommitEntry>& commits,
                                          const std::vector<BranchRef>& branches,
                                          const std::optional<std::string>& hash) {
  const std::optional<std::size_t> row = commit_row(commits, hash);
  if (!row) return {};
  const CommitEntry& commit = commits[*row];
  const std::vector<std::string> local = local_branch_refs(commit.refs, branches);
  // With two branches on one commit there is no telling which the user meant, so
  // the commit itself is checked out.
  return checkout_lines(local.size() == 1 ? local.front() : commit.hash);
}

ActionLines stage_all_lines() { return one({"add", "-A"}); }

ActionLines stage_paths_lines(const std::vector<std::string>& paths,
                              const std::vector<StatusEntry>& status) {
  return one(with_paths({"add", "--"}, with_original_paths(paths, status, false)));
}

ActionLines stage_selected_lines(const std::optional<FileSelection>& selection,
                                 const std::vector<StatusEntry>& status) {
  if (!selection || selection->staged) return {};
  return stage_paths_lines(selection->paths, status);
}

ActionLines unstage_all_lines() { return one({"reset"}); }

ActionLines unstage_paths_lines(const std::vector<std::string>& paths,
                                const std::vector<StatusEntry>& status, bool head_shown) {
  CommandLine head =
      head_shown ? CommandLine{"restore", "--staged", "--"} : CommandLine{"reset", "-q", "--"};
  return one(with_paths(std::move(head), with_original_paths(paths, status, true)));
}

ActionLines unstage_selected_lines(const std::optional<FileSelection>& selection,
                                   const std::vector<StatusEntry>& status, bool head_shown) {
  if (!selection || !selection->staged) return {};
  return unstage_paths_lines(selection->paths, status, head_shown);
}

ActionLines commit_lines(std::string_view message, bool amend) {
  if (message.empty() && !amend) return refused("empty commit message");
  // Amending without a new message keeps the one the commit has: replacing it
  // with a placeholder word would lose text the user wrote.
  if (message.empty()) return one({"commit", "--amend", "--no-edit"});
  CommandLine line{"commit"};
  if (amend) line.push_back("--amend");
  line.push_back("-m");
  line.emplace_back(message);
  return one(std::move(line));
}

ActionLines delete_branch_lines(std::string_view branch) {
  if (reads_as_option(branch)) return refused(invalid_name_message(branch));
  return one({"branch", "-d", std::string(branch)});
}

ActionLines delete_remote_branch_lines(std::string_view remote, std::string_view branch) {
  if (remote.empty() || branch.empty()) return {};
  if (auto bad = first_option_like({remote, branch})) return refused(invalid_name_message(*bad));
  return one({"push", std::string(remote), "--delete", "refs/heads/" + std::string(branch)});
}

ActionLines delete_tag_lines(std::string_view tag) {
  if (reads_as_option(tag)) return refused(invalid_name_message(tag));
  return one({"tag", "-d", std::string(tag)});
}

ActionLines delete_stash_lines(std::string_view reference) {
  if (reads_as_option(reference)) return refused(invalid_name_message(reference));
  return one({"stash", "drop", std::string(reference)});
}

ActionLines delete_submodule_lines(std::string_view path) {
  ActionLines out;
  out.lines = {{"submodule", "deinit", "-f", "--", std::string(path)},
               {"rm", "-f", "--", std::string(path)}};
  return out;
}

}  // namespace tolvan
