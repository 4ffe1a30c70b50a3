#pragma once
// A Git window over the recording fakes whose configuration folder is a scratch
// one (XDG_CONFIG_HOME points at it), a fixed-advance font system for the
// editor, and helpers to put an editor in the window without a GPU.
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/model/config_editor_host.h"
#include "app/window_harness.h"
#include "config/config_fixture.h"
#include "editor/config_editor.h"
#include "platform/shell/recording_window.h"
#include "support/files.h"
#include "text/font_system.h"

namespace tolvan::testing {

// Records the fonts the Git window's labels and fields were given.
class RecordingUiFont final : public UiFontTarget {
 public:
  std::vector<std::string> families;
  void set_ui_font(std::string_view family) override { families.emplace_back(family); }
};

struct ConfigEnv {
  ConfigFolder folder;
  ScopedEnv xdg{"XDG_CONFIG_HOME", folder.root().c_str()};
  FontSystem fonts{FixedAdvance{}};
  RecordingUiFont git_texts;
  ConfigEditorHost host{fonts, nullptr, nullptr, &git_texts};
  WindowHarness h;

  std::filesystem::path init_lua() const { return folder.init_lua(); }
  void write_init(std::string_view text) const { write_file(init_lua(), text); }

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
