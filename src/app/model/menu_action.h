#pragma once
// What one row of the right-click menu runs. Every payload is a copy taken when
// the menu opens, so a refresh that arrives while the menu is open cannot change
// what a click on it does.
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "git/jobs.h"

namespace tolvan {

struct MenuAction {
  struct Stage {
    std::vector<std::string> paths;
    friend bool operator==(const Stage&, const Stage&) = default;
  };
  struct Unstage {
    std::vector<std::string> paths;
    friend bool operator==(const Unstage&, const Unstage&) = default;
  };
  struct DiscardChanges {
    std::vector<std::string> paths;
    bool staged = false;  // the list the menu was opened on decides what goes
    friend bool operator==(const DiscardChanges&, const DiscardChanges&) = default;
  };
  struct OpenFile {
    std::string path;  // absolute
    friend bool operator==(const OpenFile&, const OpenFile&) = default;
  };
  struct CopyPath {
    std::string path;  // absolute
    friend bool operator==(const CopyPath&, const CopyPath&) = default;
  };
  struct ShowInExplorer {
    std::string path;  // absolute
    friend bool operator==(const ShowInExplorer&, const ShowInExplorer&) = default;
  };
  struct Checkout {
    std::string name;
    bool tag = false;  // a tag is named refs/tags/<name>: a branch may share its name
    // For a remote branch, its remote ("up/stream"); `name` is then the branch's
    // name on that remote's server, and `tracking` the row's own name (the ref
    // refs/remotes/<tracking>).
    std::string remote{};
    std::string tracking{};
    // Set when the row stands for no one branch of one remote (no remote's fetch
    // refspecs produce it, two do, or its source is no branch): the click shows
    // this status message instead of acting on a guess.
    std::optional<std::string> refusal{};
    friend bool operator==(const Checkout&, const Checkout&) = default;
  };
  struct MergeIntoCurrent {
    std::string branch;
    friend bool operator==(const MergeIntoCurrent&, const MergeIntoCurrent&) = default;
  };
  struct RenameBranch {
    std::string branch;
    friend bool operator==(const RenameBranch&, const RenameBranch&) = default;
  };
  struct ApplyStash {
    std::string reference;
    friend bool operator==(const ApplyStash&, const ApplyStash&) = default;
  };
  struct OpenSubmodule {
    std::string path;  // relative to the repository's top folder
    friend bool operator==(const OpenSubmodule&, const OpenSubmodule&) = default;
  };
  // Opens a confirmation that runs `commands` on OK.
  struct Confirm {
    std::string message;
    std::vector<CommandLine> commands;
    std::string title;
    std::string ok_label;
    // Set when the name would reach git as an option: the click shows this status
    // message instead of asking to confirm something that can never run.
    std::optional<std::string> refusal;
    friend bool operator==(const Confirm&, const Confirm&) = default;
  };

  std::variant<Stage, Unstage, DiscardChanges, OpenFile, CopyPath, ShowInExplorer, Checkout,
               MergeIntoCurrent, RenameBranch, ApplyStash, OpenSubmodule, Confirm>
      value;

  friend bool operator==(const MenuAction&, const MenuAction&) = default;
};

}  // namespace tolvan
