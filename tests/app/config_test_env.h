#pragma once
// A Git window over the recording fakes whose configuration folder is a scratch
// one (XDG_CONFIG_HOME points at it), a fixed-advance font system for the
// editor, init.lua's loads on threads of their own as the program runs them,
// and helpers to put an editor in the window without a GPU.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/config_apply.h"
#include "app/model/config_editor_host.h"
#include "app/window_harness.h"
#include "config/config_fixture.h"
#include "config/config_reloads.h"
#include "editor/config_editor.h"
#include "platform/shell/recording_window.h"
#include "support/files.h"
#include "support/poll_until.h"
#include "text/font_system.h"

namespace tolvan::testing {

// Records the fonts the Git window's labels and fields were given.
class RecordingUiFont final : public UiFontTarget {
 public:
  std::vector<std::string> families;
  void set_ui_font(std::string_view family) override { families.emplace_back(family); }
};

// The ends of init.lua's loads as their threads report them, kept until the
// test brings them to the window. Shared with the threads, which may outlive
// the test (a load stuck in a call).
class LoadEnds {
 public:
  void add(std::uint64_t load) {
    std::lock_guard lock(mutex_);
    ends_.push_back(load);
  }
  std::vector<std::uint64_t> take() {
    std::lock_guard lock(mutex_);
    return std::exchange(ends_, {});
  }

 private:
  std::mutex mutex_;
  std::vector<std::uint64_t> ends_;
};

struct ConfigEnv {
  ConfigFolder folder;
  ScopedEnv xdg{"XDG_CONFIG_HOME", folder.root().c_str()};
  FontSystem fonts{FixedAdvance{}};
  RecordingUiFont git_texts;
  std::shared_ptr<LoadEnds> ends = std::make_shared<LoadEnds>();
  ConfigReloads loads{config_path(), [ends = ends](std::uint64_t load) { ends->add(load); }};
  ConfigEditorHost host{fonts, nullptr, nullptr, &git_texts, &loads};
  WindowHarness h;

  std::filesystem::path init_lua() const { return folder.init_lua(); }
  void write_init(std::string_view text) const { write_file(init_lua(), text); }

  // Brings the loads' reported ends to the window as the UI thread does
  // (ThreadMessage::ConfigLoaded), until no load runs; false when one still runs
  // after `limit`.
  bool settle(std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    return poll_until(
        [&] {
          for (const std::uint64_t load : ends->take()) config_load_ended(h.w, host, load);
          return !loads.running();
        },
        limit, std::chrono::milliseconds(5));
  }
  // A save's apply_config (EditorOutcome::Saved), its load brought in.
  void apply() {
    apply_config(h.w, host);
    EXPECT_TRUE(settle()) << "init.lua's load did not end";
  }
  // The watcher's notice (ThreadMessage::ConfigChanged), its load brought in.
  void changed() {
    config_changed(h.w, host);
    EXPECT_TRUE(settle()) << "init.lua's load did not end";
  }

  // An editor over init.lua in a recording window of its own (the editor owns
  // it); returns that window.
  RecordingWindow* put_editor(PhysicalSize size = {640, 720}) {
    auto window = std::make_unique<RecordingWindow>(9);
    window->size = size;
    window->focused = true;
    RecordingWindow* raw = window.get();
    EditorContext context{.font_system = fonts,
                          .theme = h.w.theme,
                          .ui_font = h.w.ui_font,
                          .key_chords = h.w.key_chords};
    h.w.config_editor = std::make_unique<ConfigEditor>(context, std::move(window), init_lua());
    return raw;
  }
};

}  // namespace tolvan::testing
