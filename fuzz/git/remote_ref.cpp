// The remotes' fetch refspecs as a refresh reads them ("config -z --get-regexp
// ^remote\..*\.fetch$") and the remote branches mapped through them. The input is
// the config output, the byte 0x1E, then names of remote branches as listed
// ("origin/x"), one a line; each refspec's destination with its "*" filled by
// each of those names is tried too, so that remotes meet on the same refs.
//
// Invariants: nothing throws; remote names are never empty and each is one
// entry; a mapped remote branch's server branch maps back, through the first
// refspec of its remote that produces the ref, to that very ref; a ref that no
// remote produces is "unknown remote", one that two or more produce is
// ambiguous and never mapped, one from a source outside refs/heads is refused;
// a remote lists each producing remote once; the push's remote is the sole one.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "git/parsers.h"
#include "git/remote_ref.h"

namespace {

using namespace tolvan;
using fuzz::check;

constexpr std::string_view kTracking = "refs/remotes/";

// What a fetch stores `source` as through `refspec`: git's forward direction.
std::optional<std::string> stored_as(const FetchRefspec& refspec, std::string_view source) {
  if (!refspec.pattern) {
    if (source != refspec.source) return std::nullopt;
    return refspec.destination;
  }
  const std::size_t star = refspec.source.find('*');
  const std::string_view head = std::string_view(refspec.source).substr(0, star);
  const std::string_view tail = std::string_view(refspec.source).substr(star + 1);
  if (source.size() < head.size() + tail.size() || !source.starts_with(head) ||
      !source.ends_with(tail))
    return std::nullopt;
  const std::size_t dstar = refspec.destination.find('*');
  return refspec.destination.substr(0, dstar) +
         std::string(source.substr(head.size(), source.size() - head.size() - tail.size())) +
         refspec.destination.substr(dstar + 1);
}

void check_refspec(std::string_view text) {
  const std::optional<FetchRefspec> r =
      fuzz::no_throw("parse_fetch_refspec", [&] { return parse_fetch_refspec(text); });
  if (!r) return;
  check(!text.starts_with('^'), "a negative refspec maps nothing");
  check(!r->destination.empty(), "a refspec that maps has a destination");
  const auto stars = [](const std::string& side) {
    return std::count(side.begin(), side.end(), '*');
  };
  check(stars(r->source) == (r->pattern ? 1 : 0) && stars(r->destination) == (r->pattern ? 1 : 0),
        "a pattern has one star on each side, an exact refspec none");
}

void check_name(std::string_view name, const std::vector<RemoteRefspecs>& remotes) {
  const std::string ref = std::string(kTracking) + std::string(name);
  const std::vector<TrackingSource> sources =
      fuzz::no_throw("tracking_sources", [&] { return tracking_sources(ref, remotes); });
  for (std::size_t i = 0; i < sources.size(); ++i) {
    for (std::size_t j = i + 1; j < sources.size(); ++j)
      check(sources[i].remote != sources[j].remote, "each producing remote is listed once");
    // The remote's first refspec that produces the ref gives this source, and the
    // source goes back to the ref through it.
    const auto remote = std::find_if(remotes.begin(), remotes.end(), [&](const RemoteRefspecs& r) {
      return r.remote == sources[i].remote;
    });
    check(remote != remotes.end(), "a producing remote is one of the remotes");
    bool found = false;
    for (const std::string& text : remote->fetch) {
      const std::optional<FetchRefspec> refspec = parse_fetch_refspec(text);
      if (!refspec || !refspec_source_of(*refspec, ref)) continue;
      check(refspec_source_of(*refspec, ref) == sources[i].source,
            "the source is the first producing refspec's");
      check(stored_as(*refspec, sources[i].source) == ref,
            "the source maps back to the ref through the same refspec");
      found = true;
      break;
    }
    check(found, "a producing remote has a refspec that produces the ref");
  }

  const std::expected<RemoteBranchParts, std::string> parts =
      fuzz::no_throw("remote_branch_of", [&] { return remote_branch_of(name, remotes); });
  if (sources.empty()) {
    check(!parts && parts.error().starts_with("unknown remote: "),
          "a ref no remote produces is an unknown remote");
  } else if (sources.size() > 1) {
    check(!parts && parts.error().starts_with("ambiguous remote for "),
          "a ref two remotes produce is ambiguous, never mapped");
  } else if (parts) {
    check(parts->remote == sources.front().remote, "the branch's remote is the producing one");
    check(!parts->branch.empty() && "refs/heads/" + parts->branch == sources.front().source,
          "the branch is the source's branch under refs/heads");
  } else {
    check(parts.error().starts_with("not a branch on remote ") &&
              (!sources.front().source.starts_with("refs/heads/") ||
               sources.front().source == "refs/heads/"),
          "only a source that is no branch is refused from one remote");
  }
  const std::optional<std::string> sole = sole_remote_of(ref, remotes);
  check(sole.has_value() == (sources.size() == 1), "the push's remote is the sole producer");
  if (sole) check(*sole == sources.front().remote, "the push's remote is the producing one");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::as_text(data, size);
  const std::size_t split = text.find('\x1e');
  const std::string_view config = text.substr(0, split);
  const std::string_view names =
      split == std::string_view::npos ? std::string_view() : text.substr(split + 1);

  const std::vector<RemoteRefspecs> remotes =
      fuzz::no_throw("parse_fetch_refspecs", [&] { return parse_fetch_refspecs(config); });
  for (std::size_t i = 0; i < remotes.size(); ++i) {
    check(!remotes[i].remote.empty(), "a remote has a name");
    check(!remotes[i].fetch.empty(), "a remote is listed for a refspec of its own");
    for (std::size_t j = i + 1; j < remotes.size(); ++j)
      check(remotes[i].remote != remotes[j].remote, "each remote is one entry");
    for (const std::string& refspec : remotes[i].fetch) check_refspec(refspec);
  }

  std::vector<std::string> candidates;
  for (std::string_view line : split_lines(names)) candidates.emplace_back(line);
  const std::size_t given = candidates.size();
  for (const RemoteRefspecs& remote : remotes) {
    for (const std::string& text_refspec : remote.fetch) {
      const std::optional<FetchRefspec> r = parse_fetch_refspec(text_refspec);
      if (!r || !r->destination.starts_with(kTracking)) continue;
      const std::string listed = r->destination.substr(kTracking.size());
      if (!r->pattern) {
        candidates.push_back(listed);
        continue;
      }
      const std::size_t star = listed.find('*');
      for (std::size_t i = 0; i < given && candidates.size() < 256; ++i)
        candidates.push_back(listed.substr(0, star) + candidates[i] + listed.substr(star + 1));
    }
  }
  for (const std::string& name : candidates) check_name(name, remotes);
  return 0;
}
