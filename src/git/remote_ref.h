#pragma once
// Remote-tracking refs as git lists them under refs/remotes ("origin/feature/x"):
// which remote each belongs to and which ref on that remote's server it stands
// for. Neither can be read from the name: a remote may be named "origin/foo"
// beside "origin", and a fetch refspec may store the server's feature/x as
// origin/x. git itself maps a tracking ref back through each remote's fetch
// refspecs (remote.<name>.fetch), and so does this.
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvan {

// One remote's fetch refspecs, in the order git's configuration gives them.
struct RemoteRefspecs {
  std::string remote;
  std::vector<std::string> fetch;

  friend bool operator==(const RemoteRefspecs&, const RemoteRefspecs&) = default;
};

// The output of "config -z --get-regexp ^remote\..*\.fetch$": records of key, LF,
// value, NUL, where the key is "remote.", the remote's name (which may hold "."
// and "/") and ".fetch". Remotes in the order of their first record; a record
// without a value, or of an empty remote name, is skipped.
std::vector<RemoteRefspecs> parse_fetch_refspecs(std::string_view text);

// One fetch refspec as git reads it: an optional "+", the source side, and after
// the last ":" the destination side. A pattern has one "*" on each side.
struct FetchRefspec {
  std::string source;
  std::string destination;
  bool pattern = false;

  friend bool operator==(const FetchRefspec&, const FetchRefspec&) = default;
};

// None for a refspec that maps nothing into a local ref: a negative one ("^..."),
// one without a destination, and one git would refuse (a "*" on one side only,
// or more than one on a side).
std::optional<FetchRefspec> parse_fetch_refspec(std::string_view text);

// The server ref that `refspec` stores as `tracking_ref` (a full ref name): for a
// pattern, its source with the destination's "*" part put in place of its "*"
// (which may span "/" or be part of a component, as in git); for an exact
// refspec, its source when the destination is the ref itself. None when the
// destination does not produce the ref.
std::optional<std::string> refspec_source_of(const FetchRefspec& refspec,
                                             std::string_view tracking_ref);

// A remote that produces a tracking ref, and the ref on its server.
struct TrackingSource {
  std::string remote;
  std::string source;  // full ref name on the server ("refs/heads/main")

  friend bool operator==(const TrackingSource&, const TrackingSource&) = default;
};

// Every remote whose fetch refspecs produce `tracking_ref` (a full ref name), in
// the order of `remotes`, each with the source of its first refspec that does.
std::vector<TrackingSource> tracking_sources(std::string_view tracking_ref,
                                             const std::vector<RemoteRefspecs>& remotes);

// A remote branch as an action needs it: the remote, and the branch's name on
// that remote's server (the part after refs/heads/).
struct RemoteBranchParts {
  std::string remote;
  std::string branch;

  friend bool operator==(const RemoteBranchParts&, const RemoteBranchParts&) = default;
};

// The remote branch that the listed remote-tracking branch `name` ("origin/x",
// the ref refs/remotes/<name>) stands for. Refused, with the message to show,
// when no remote's refspecs produce it ("unknown remote: " and the name), when
// two or more do ("ambiguous remote for <name>: <a>, <b>"), and when its source
// on the server is no branch ("not a branch on remote <remote>: <source>").
std::expected<RemoteBranchParts, std::string> remote_branch_of(
    std::string_view name, const std::vector<RemoteRefspecs>& remotes);

// The remote whose refspecs alone produce `tracking_ref` (a full ref name); none
// when no remote or more than one does.
std::optional<std::string> sole_remote_of(std::string_view tracking_ref,
                                          const std::vector<RemoteRefspecs>& remotes);

}  // namespace tolvan
