#include "git/remote_ref.h"

#include <algorithm>
#include <cstddef>

#include "platform/unicode.h"

namespace tolvan {
namespace {

constexpr std::string_view kKeyPrefix = "remote.";
constexpr std::string_view kKeySuffix = ".fetch";
constexpr std::string_view kTrackingPrefix = "refs/remotes/";
constexpr std::string_view kBranchPrefix = "refs/heads/";

}  // namespace

std::vector<RemoteRefspecs> parse_fetch_refspecs(std::string_view text) {
  std::vector<RemoteRefspecs> out;
  while (!text.empty()) {
    const std::size_t nul = text.find('\0');
    const std::string_view record = text.substr(0, nul);
    text = nul == std::string_view::npos ? std::string_view() : text.substr(nul + 1);
    // A key without a value (a bare "fetch" line, read as true) has no line feed.
    const std::size_t lf = record.find('\n');
    if (lf == std::string_view::npos) continue;
    const std::string_view key = record.substr(0, lf);
    // The remote's name is whatever stands between the fixed prefix and suffix:
    // it may itself hold "." and "/" ("up.stream", "origin/foo").
    if (key.size() <= kKeyPrefix.size() + kKeySuffix.size() || !key.starts_with(kKeyPrefix) ||
        !key.ends_with(kKeySuffix))
      continue;
    const std::string_view name =
        key.substr(kKeyPrefix.size(), key.size() - kKeyPrefix.size() - kKeySuffix.size());
    auto it = std::find_if(out.begin(), out.end(),
                           [&](const RemoteRefspecs& r) { return r.remote == name; });
    if (it == out.end()) it = out.insert(out.end(), RemoteRefspecs{std::string(name), {}});
    it->fetch.emplace_back(record.substr(lf + 1));
  }
  return out;
}

std::optional<FetchRefspec> parse_fetch_refspec(std::string_view text) {
  if (text.starts_with('^')) return std::nullopt;  // excludes, maps nothing
  if (text.starts_with('+')) text.remove_prefix(1);
  // git splits at the last ":"; without one the fetched ref is stored nowhere.
  const std::size_t colon = text.rfind(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const std::string_view source = text.substr(0, colon);
  const std::string_view destination = text.substr(colon + 1);
  if (destination.empty()) return std::nullopt;
  const auto stars = [](std::string_view side) {
    return std::count(side.begin(), side.end(), '*');
  };
  const auto source_stars = stars(source);
  const auto destination_stars = stars(destination);
  if (source_stars > 1 || destination_stars > 1 || source_stars != destination_stars)
    return std::nullopt;
  return FetchRefspec{std::string(source), std::string(destination), destination_stars == 1};
}

std::optional<std::string> refspec_source_of(const FetchRefspec& refspec,
                                             std::string_view tracking_ref) {
  if (!refspec.pattern) {
    if (refspec.destination != tracking_ref) return std::nullopt;
    return refspec.source;
  }
  const std::string_view destination = refspec.destination;
  const std::size_t star = destination.find('*');
  const std::string_view head = destination.substr(0, star);
  const std::string_view tail = destination.substr(star + 1);
  if (tracking_ref.size() < head.size() + tail.size() || !tracking_ref.starts_with(head) ||
      !tracking_ref.ends_with(tail))
    return std::nullopt;
  const std::string_view matched =
      tracking_ref.substr(head.size(), tracking_ref.size() - head.size() - tail.size());
  const std::size_t source_star = refspec.source.find('*');
  return refspec.source.substr(0, source_star) + std::string(matched) +
         refspec.source.substr(source_star + 1);
}

std::vector<TrackingSource> tracking_sources(std::string_view tracking_ref,
                                             const std::vector<RemoteRefspecs>& remotes) {
  std::vector<TrackingSource> out;
  for (const RemoteRefspecs& remote : remotes) {
    // Within one remote the first refspec that produces the ref decides, as in git.
    for (const std::string& text : remote.fetch) {
      const std::optional<FetchRefspec> refspec = parse_fetch_refspec(text);
      if (!refspec) continue;
      if (std::optional<std::string> source = refspec_source_of(*refspec, tracking_ref)) {
        out.push_back({remote.remote, std::move(*source)});
        break;
      }
    }
  }
  return out;
}

std::expected<RemoteBranchParts, std::string> remote_branch_of(
    std::string_view name, const std::vector<RemoteRefspecs>& remotes) {
  const std::string ref = std::string(kTrackingPrefix) + std::string(name);
  const std::vector<TrackingSource> sources = tracking_sources(ref, remotes);
  if (sources.empty()) return std::unexpected("unknown remote: " + utf8_lossy(name));
  if (sources.size() > 1) {
    // git refuses such a ref too: there is no telling which server it mirrors.
    std::string message = "ambiguous remote for " + utf8_lossy(name) + ": ";
    for (std::size_t i = 0; i < sources.size(); ++i) {
      if (i > 0) message += ", ";
      message += utf8_lossy(sources[i].remote);
    }
    return std::unexpected(std::move(message));
  }
  const TrackingSource& only = sources.front();
  // A refspec may fetch tags, pull requests or a whole namespace: the server has
  // no branch under refs/heads to delete or to track for such a ref.
  if (!only.source.starts_with(kBranchPrefix) || only.source.size() == kBranchPrefix.size()) {
    return std::unexpected("not a branch on remote " + utf8_lossy(only.remote) + ": " +
                           utf8_lossy(only.source));
  }
  return RemoteBranchParts{only.remote, only.source.substr(kBranchPrefix.size())};
}

std::optional<std::string> sole_remote_of(std::string_view tracking_ref,
                                          const std::vector<RemoteRefspecs>& remotes) {
  std::vector<TrackingSource> sources = tracking_sources(tracking_ref, remotes);
  if (sources.size() != 1) return std::nullopt;
  return std::move(sources.front().remote);
}

}  // namespace tolvan
