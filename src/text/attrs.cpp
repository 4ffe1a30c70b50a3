#include "text/attrs.h"

#include <algorithm>

namespace tolvan {

const Attrs& AttrsList::get(std::size_t index) const {
  // Spans are sorted and disjoint: the last span starting at or before index.
  auto it = std::upper_bound(spans_.begin(), spans_.end(), index,
                             [](std::size_t i, const AttrsSpan& s) { return i < s.start; });
  if (it != spans_.begin() && index < std::prev(it)->end) return std::prev(it)->attrs;
  return defaults_;
}

void AttrsList::add_span(std::size_t start, std::size_t end, const Attrs& attrs) {
  if (start >= end) return;
  std::vector<AttrsSpan> out;
  out.reserve(spans_.size() + 2);
  bool placed = false;
  auto place = [&] {
    if (!placed && attrs != defaults_) out.push_back({start, end, attrs});
    placed = true;
  };
  for (const AttrsSpan& s : spans_) {
    if (s.end <= start) {
      out.push_back(s);
      continue;
    }
    if (s.start >= end) {
      place();
      out.push_back(s);
      continue;
    }
    // Overlap: keep the parts of s outside [start, end).
    if (s.start < start) out.push_back({s.start, start, s.attrs});
    place();
    if (s.end > end) out.push_back({end, s.end, s.attrs});
  }
  place();
  // Neighbours with equal attributes become one span, so equal lists compare equal.
  spans_.clear();
  for (AttrsSpan& s : out) {
    if (!spans_.empty() && spans_.back().end == s.start && spans_.back().attrs == s.attrs) {
      spans_.back().end = s.end;
    } else {
      spans_.push_back(std::move(s));
    }
  }
}

void AttrsList::insert_gap(std::size_t at, std::size_t len) {
  if (len == 0) return;
  std::vector<AttrsSpan> out;
  out.reserve(spans_.size() + 1);
  for (const AttrsSpan& s : spans_) {
    if (s.end <= at) {
      out.push_back(s);
    } else if (s.start >= at) {
      out.push_back({s.start + len, s.end + len, s.attrs});
    } else {
      out.push_back({s.start, at, s.attrs});
      out.push_back({at + len, s.end + len, s.attrs});
    }
  }
  spans_ = std::move(out);
}

void AttrsList::remove(std::size_t start, std::size_t end) {
  if (start >= end) return;
  const std::size_t len = end - start;
  auto map = [&](std::size_t p) { return p <= start ? p : (p >= end ? p - len : start); };
  std::vector<AttrsSpan> out;
  out.reserve(spans_.size());
  for (const AttrsSpan& s : spans_) {
    AttrsSpan m{map(s.start), map(s.end), s.attrs};
    if (m.start >= m.end) continue;
    // Two pieces of one span meeting at the cut become one again.
    if (!out.empty() && out.back().end == m.start && out.back().attrs == m.attrs) {
      out.back().end = m.end;
    } else {
      out.push_back(std::move(m));
    }
  }
  spans_ = std::move(out);
}

AttrsList AttrsList::split_off(std::size_t at) {
  AttrsList rest(defaults_);
  std::vector<AttrsSpan> keep;
  for (AttrsSpan& s : spans_) {
    if (s.end <= at) {
      keep.push_back(std::move(s));
    } else if (s.start >= at) {
      rest.spans_.push_back({s.start - at, s.end - at, std::move(s.attrs)});
    } else {
      keep.push_back({s.start, at, s.attrs});
      rest.spans_.push_back({0, s.end - at, std::move(s.attrs)});
    }
  }
  spans_ = std::move(keep);
  return rest;
}

void AttrsList::append(const AttrsList& other, std::size_t offset) {
  for (const AttrsSpan& s : other.spans_) {
    // The other line's defaults may differ from ours; its spans keep their own.
    add_span(s.start + offset, s.end + offset, s.attrs);
  }
}

}  // namespace tolvan
