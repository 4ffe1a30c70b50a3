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
#include "editor/config_editor.h"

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

void apply_to_editor(ConfigEditor& editor, const GitWindowState& w, const ConfigEditorHost& host,
                     const ConfigLoad& load) {
  editor.state.title_bar_height = w.editor_title_height;
  editor.state.document.set_font_family(host.fonts, w.ui_font);
  editor.state.document.needs_highlight = true;
  editor.set_static_texts(host.fonts, w.ui_font);
  editor.request_redraw();
  if (editor.state.save_failed) {
    // The file on disk is not what the user typed: neither "Saved and applied"
    // nor an error of the old file's may take the place of the save's failure.
  } else if (editor.state.outside_change != DiskChange::None) {
    // Another program's file was applied under the user's unsaved text: the
    // notice that saving will overwrite it stays.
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
  apply_config_load(w, host, load_config());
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
}

void config_changed(GitWindowState& w, const ConfigEditorHost& host) {
  if (w.config_editor) w.config_editor->check_disk(host.fonts);
  apply_config(w, host);
  request_redraw(w);
}

}  // namespace tolvan
