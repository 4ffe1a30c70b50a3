#include "app/app_handler.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "app/actions/repo_tabs.h"
#include "app/actions/start_tabs.h"
#include "app/actions/worker_jobs.h"
#include "app/config_apply.h"
#include "app/draw/git_frame.h"
#include "app/draw/git_window_gpu.h"
#include "app/draw/git_window_text.h"
#include "app/early_refresh.h"
#include "app/input/context_menu.h"
#include "app/input/dialogs.h"
#include "app/input/keyboard_input.h"
#include "app/input/left_press.h"
#include "app/input/mouse_input.h"
#include "app/input/pointer_input.h"
#include "app/layout/file_status_layout.h"
#include "app/layout/history_table_layout.h"
#include "app/layout/main_layout.h"
#include "app/layout/resize_border.h"
#include "app/layout/scrollbars.h"
#include "app/layout/tab_strip.h"
#include "app/model/session_persist.h"
#include "app/plan_next_wake.h"
#include "app/worker_results.h"
#include "config/load_config.h"
#include "editor/config_editor.h"
#include "gfx/gl_context.h"
#include "gfx/window_icon.h"
#include "platform/launch/folder_picker.h"
#include "platform/launch/launcher.h"
#include "platform/path.h"
#include "platform/shell/window_placement.h"
#include "platform/trace.h"

namespace tolvan {
namespace {

// The control flow woken no later than `deadline` as well.
ControlFlow wake_by(ControlFlow flow, std::optional<Instant> deadline) {
  if (!deadline) return flow;
  switch (flow.kind) {
    case ControlFlow::Kind::Poll:
      return flow;
    case ControlFlow::Kind::Wait:
      return ControlFlow::wait_until(*deadline);
    case ControlFlow::Kind::WaitUntil:
      return ControlFlow::wait_until(std::min(flow.until, *deadline));
  }
  return flow;
}

}  // namespace

void handle_thread_message(GitWindowState& w, const ConfigEditorHost& host, ThreadMessage event) {
  std::visit(
      [&](auto& e) {
        using E = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<E, ThreadMessage::OpenFolder>) {
          open_handed_folder(w, e.folder);
        } else if constexpr (std::is_same_v<E, ThreadMessage::Git>) {
          handle_git_event(w, std::move(e.event));
        } else if constexpr (std::is_same_v<E, ThreadMessage::UpdateAvailable>) {
          w.available_version = std::move(e.version);
          request_redraw(w);
        } else if constexpr (std::is_same_v<E, ThreadMessage::ConfigChanged>) {
          config_changed(w, host);
          request_redraw(w);
        } else if constexpr (std::is_same_v<E, ThreadMessage::ConfigLoaded>) {
          config_load_ended(w, host, e.load);
          request_redraw(w);
        } else {
          static_assert(std::is_same_v<E, ThreadMessage::NoThread>);
          show_window_message(w, std::move(e.message));
        }
      },
      event.value);
}

HitTestResult git_window_hit_test(const GitWindowState& w, double x, double y) {
  // An open dialog or context menu takes every press, the border's included.
  if (w.view.dialog || w.view.context_menu) return HitTestResult::normal();
  const auto fx = static_cast<float>(x);
  const auto fy = static_cast<float>(y);
  // The border as the press handler meets it: a scrollbar thumb, the splitter or
  // a column separator on it takes the press, so the system must not.
  if (const auto dir = resize_border_at(w, fx, fy)) return HitTestResult::resize(*dir);
  if (fy < layout_metrics(w).title_height &&
      hit_caption_button(git_caption_bar(w), fx, fy) == CaptionButton::None &&
      hit_tab_strip(w, x, y).first == TabStripHit::Empty)
    return HitTestResult::move();
  return HitTestResult::normal();
}

PhysicalSize git_window_minimum(const GitWindowState& w, std::span<const ScreenArea> displays) {
  const WindowMinimum least = minimum_window_size(w);
  PhysicalSize size{least.width, least.height};
  if (!displays.empty()) {
    std::uint32_t widest = 1, tallest = 1;
    for (const ScreenArea& d : displays) {
      widest = std::max(widest, d.width);
      tallest = std::max(tallest, d.height);
    }
    size.width = std::min(size.width, widest);
    size.height = std::min(size.height, tallest);
  }
  return size;
}

void App::sync_minimum_size(ActiveEventLoop& loop, bool displays_may_differ) {
  if (!state_ || !window_) return;
  if (displays_may_differ || !minimum_size_) displays_ = loop.usable_display_areas();
  const PhysicalSize size = git_window_minimum(*state_, displays_);
  if (minimum_size_ == size) return;
  minimum_size_ = size;
  window_->set_minimum_size(size);
}

App::App(ThreadMessageChannel channel, std::optional<std::string> start_folder,
         AppServices services)
    : channel_(std::move(channel)),
      proxy_(channel_),
      start_folder_(std::move(start_folder)),
      services_(std::move(services)) {}

App::~App() {
  // The window goes first, so the wait below keeps no window on screen.
  if (state_) state_->config_editor.reset();
  state_.reset();
  ui_font_.reset();
  text_.reset();
  gpu_.reset();
  window_.reset();
  // The close stored the session; that write lands before the process ends.
  if (session_writer_) {
    finish_session_writes(std::chrono::steady_clock::now() + kSessionWriteAtExit);
    trace_mark("session_stored");
  }
}

bool App::finish_session_writes(std::chrono::steady_clock::time_point deadline) {
  return !session_writer_ || session_writer_->finish(deadline);
}

ConfigEditorHost App::host() {
  return ConfigEditorHost{text_->font_system, gpu_ ? &gpu_->gl : nullptr,
                          gpu_ ? &gpu_->glyph_cache : nullptr, ui_font_.get(), config_loads_.get()};
}

void App::start_main_window(ActiveEventLoop& loop) {
  if (started_) return;
  started_ = true;
  Session session = load_session();

  WindowAttributes attributes;
  attributes = window_attributes_with_icons(attributes);
  attributes.title = "tolvan";
  attributes.decorations = false;
  const std::optional<WindowState>& record =
      session.git_window ? session.git_window : session.window;
  std::pair<double, double> stored_size{1200, 800};
  if (record) {
    stored_size = {record->w, record->h};
    attributes.position = PhysicalPosition{record->x, record->y};
  }
  // Never smaller than the window's minimum size (from the default title band; a
  // configured band is applied once the window exists), then fitted to the
  // displays, which win where the two disagree.
  const double start_scale = loop.scale_factor() > 0 ? loop.scale_factor() : 1.0;
  const WindowMinimum least =
      minimum_window_size(static_cast<float>(start_scale), GitWindowState{}.tab_bar_height);
  attributes.inner_size =
      std::pair<double, double>{std::max(stored_size.first, least.width / start_scale),
                                std::max(stored_size.second, least.height / start_scale)};
  // A stored size from a larger screen (or a corrupt one) and the default size
  // at a large scale must still open with the title strip on a display.
  attributes = fit_to_displays(attributes, loop.scale_factor(), loop.usable_display_areas());
  if (services_.create_gpu) set_gl_window_attributes();
  trace_mark("session");
  CreatedWindow created = loop.create_window(attributes);
  if (!created) {
    end_with_error(loop, "could not create the window: " + created.error());
    return;
  }
  window_ = std::move(*created);
  trace_mark("window");

  // The tabs and their first refresh come before the GL context and the fonts,
  // so git works while those are built; the refresh's result is applied on the
  // loop, after this returns. Until the text layer exists the commit draft is
  // held as plain text.
  const PendingConfig pending = services_.config ? *std::exchange(services_.config, std::nullopt)
                                                 : PendingConfig::start(config_path());
  const ConfigLoad config = pending.wait_and_report();
  // Later loads (saves, changes on disk) are never waited for; their ends come
  // back as events. One stuck at start-up runs on, and they wait for its end.
  config_loads_ =
      std::make_unique<ConfigReloads>(config_path(), [proxy = proxy_](std::uint64_t load) {
        (void)proxy.post(ThreadMessage{ThreadMessage::ConfigLoaded{load}});
      });
  config_loads_->adopt(pending);
  const auto scale = static_cast<float>(window_->scale_factor());
  if (!services_.clock) own_clock_ = std::make_unique<SteadyClock>();
  if (!services_.jobs) own_jobs_ = std::make_unique<ThreadJobStarter>(HistoryPreviews::Yes);
  if (services_.early_refresh) {
    JobStarter& inner = services_.jobs ? *services_.jobs : *own_jobs_;
    early_jobs_ = std::make_unique<EarlyRefreshJobs>(inner, services_.early_refresh);
  }
  session_writer_ = std::make_unique<SessionWriter>(
      services_.session_storage ? *services_.session_storage : session_storage(session_path()));
  if (!services_.folder_picker) own_picker_ = std::make_unique<SystemFolderPicker>();
  if (!services_.launcher) own_launcher_ = std::make_unique<SystemLauncher>();
  commit_draft_ = std::make_unique<HeldDraft>();
  GitWindowPorts ports;
  ports.clock = services_.clock ? services_.clock : own_clock_.get();
  ports.window = window_.get();
  ports.jobs = early_jobs_ ? early_jobs_.get() : services_.jobs ? services_.jobs : own_jobs_.get();
  ports.session_writer = session_writer_.get();
  ports.commit_field = commit_draft_.get();
  ports.folder_picker = services_.folder_picker ? services_.folder_picker : own_picker_.get();

  state_ = std::make_unique<GitWindowState>(
      make_git_window_state(ports, git_event_sink(proxy_), config.config, session));
  GitWindowState& w = *state_;
  w.scale = scale;
  const PhysicalSize size = window_->inner_size();
  w.surface_width = std::max<std::uint32_t>(size.width, 1);
  w.surface_height = std::max<std::uint32_t>(size.height, 1);
  w.maximized = window_->is_maximized();
  w.clipboard = loop.clipboard();
  const Instant now = ports.clock->now();
  w.spinner_epoch = now;
  w.last_tick = now;
  w.last_blink = now;

  restore_tabs(w, session);
  open_start_folder(w, std::exchange(start_folder_, std::nullopt));
  if (early_jobs_) early_jobs_->end_start();
  trace_mark("tabs");

  if (services_.create_gpu) {
    std::expected<std::unique_ptr<GitWindowGpu>, std::string> gpu = services_.create_gpu(*window_);
    if (gpu) {
      gpu_ = std::move(*gpu);
    } else if (services_.require_gpu) {
      // The window never showed; without its state the loop's last calls find none.
      state_.reset();
      end_with_error(loop, "could not set up drawing: " + gpu.error());
      return;
    }
  }
  trace_mark("gpu");
  text_ = std::make_unique<GitWindowText>(
      services_.fixed_advance_fonts ? FontSystem{FixedAdvance{}} : FontSystem{},
      config.config.ui_font.value_or("JetBrains Mono"), scale);
  ui_font_ = std::make_unique<GitWindowUiFont>(*text_);
  auto field = std::make_unique<TextFieldDraft>(text_->commit_field, text_->font_system);
  field->set_text(commit_draft_->text());
  commit_draft_ = std::move(field);
  w.ports.commit_field = commit_draft_.get();
  trace_mark("fonts");

  // A load error has gone to standard error; at start it shows no message (the
  // editor and every later apply still report it). A load that did not end in
  // time is told in the window too: nothing else would explain the defaults.
  if (config.timed_out) show_window_message(w, "init.lua: " + *config.error);
  window_->set_hit_test([this](double x, double y) { return git_window_hit_test(*state_, x, y); });
  sync_minimum_size(loop);
  if (services_.spawn_config_watcher) services_.spawn_config_watcher(proxy_);
}

void App::user_wake(ActiveEventLoop& loop) {
  if (!channel_) return;
  trace_mark("user_wake");
  for (ThreadMessage& event : channel_->drain()) handle_thread_message(loop, std::move(event));
}

void App::handle_thread_message(ActiveEventLoop& loop, ThreadMessage event) {
  if (!state_) return;
  tolvan::handle_thread_message(*state_, host(), std::move(event));
  sync_minimum_size(loop);  // a changed init.lua may change the title band
}

void App::plan_next_wake(ActiveEventLoop& loop) {
  // Every event before it has been handled and every frame it asked for drawn.
  trace_mark("about_to_wait");
  if (!state_) return;
  // The frames showing new history previews are drawn: their refreshes go on.
  state_->drawn_preview_holds.clear();
  // The update check loads the HTTPS libraries, which holds the program's
  // loader and memory maps while the first frame's events and drawing need them;
  // it starts once that frame is on screen.
  if (services_.spawn_update_check) std::exchange(services_.spawn_update_check, nullptr)(proxy_);
  // Before the plan, so the message it may show counts from now.
  const std::optional<Instant> config_deadline = expire_config_load(*state_, host());
  std::optional<EditorCaretInput> editor;
  if (state_->config_editor)
    editor = EditorCaretInput{state_->config_editor->state.focused,
                              state_->config_editor->state.save_prompt.has_value()};
  const WakePlan plan = tolvan::plan_next_wake(*state_, editor);
  // After this pass's frames: a refresh held back from the first History frame.
  if (early_jobs_) early_jobs_->release();
  if (plan.redraw_editor && state_->config_editor) state_->config_editor->request_redraw();
  loop.set_control_flow(wake_by(plan.flow, config_deadline));
}

void App::end_with_error(ActiveEventLoop& loop, const std::string& message) {
  std::fprintf(stderr, "tolvan: %s\n", message.c_str());
  std::fflush(stderr);
  exit_code_ = 1;
  loop.exit();
}

void App::close_main_window(ActiveEventLoop& loop) {
  GitWindowState& w = *state_;
  if (w.config_editor) {
    if (w.config_editor->request_close(EditorOutcome::CloseAndExit) == EditorOutcome::Nothing)
      return;
    close_config_editor(w);
  }
  persist_session(w);
  loop.exit();
}

void App::handle_window_event(ActiveEventLoop& loop, WindowId window, const WindowEvent& event) {
  if (!state_) return;
  // Tests wait for these to know their presses, keys and focus changes are handled.
  if (std::holds_alternative<MouseInput>(event)) trace_mark("button");
  if (std::holds_alternative<KeyboardInput>(event)) trace_mark("key");
  if (const auto* focus = std::get_if<Focused>(&event); focus && focus->gained)
    trace_mark("focus_gained");
  if (window == window_->id()) {
    handle_git_window_event(loop, event);
  } else if (state_->config_editor && state_->config_editor->window().id() == window) {
    handle_editor_event(loop, event);
  }
  // A new scale or a saved init.lua may move the minimum. A change of the
  // displays comes with a move, a resize, a new scale or a focus change of the
  // window; input and redraws ask nothing of them.
  const bool displays_may_differ =
      std::holds_alternative<Resized>(event) || std::holds_alternative<Moved>(event) ||
      std::holds_alternative<ScaleFactorChanged>(event) || std::holds_alternative<Focused>(event);
  sync_minimum_size(loop, displays_may_differ);
}

void App::handle_editor_event(ActiveEventLoop& loop, const WindowEvent& event) {
  GitWindowState& w = *state_;
  const ConfigEditorHost h = host();
  const std::expected<EditorOutcome, std::string> outcome =
      w.config_editor->window_event(editor_context(w, h, std::chrono::steady_clock::now()), event);
  if (!outcome) {
    // The editor cannot draw; the Git window still can, so only the editor goes.
    close_failed_config_editor(w, outcome.error());
    return;
  }
  if (std::holds_alternative<KeyboardInput>(event) || std::holds_alternative<MouseInput>(event)) {
    w.caret_visible = true;
    w.last_blink = w.ports.clock->now();
  }
  switch (*outcome) {
    case EditorOutcome::Nothing:
      break;
    case EditorOutcome::Saved:
      apply_config(w, h);
      break;
    case EditorOutcome::Close:
      close_config_editor(w);
      break;
    case EditorOutcome::CloseAndExit:
      close_config_editor(w);
      close_main_window(loop);
      break;
  }
}

void App::handle_git_window_event(ActiveEventLoop& loop, const WindowEvent& event) {
  GitWindowState& w = *state_;
  Launcher& launcher = services_.launcher ? *services_.launcher : *own_launcher_;
  const PressTargets targets{text_->commit_field, text_->dialog_input, text_->font_system,
                             launcher};
  std::visit(
      [&](const auto& e) {
        using E = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<E, Resized>) {
          trace_mark("resized");
          w.maximized = window_->is_maximized();
          w.surface_width = std::max<std::uint32_t>(e.width, 1);
          w.surface_height = std::max<std::uint32_t>(e.height, 1);
          // The GL surface takes its size from each frame; nothing to reconfigure.
          persist_window_geometry(w);
          request_redraw(w);
        } else if constexpr (std::is_same_v<E, Moved>) {
          persist_window_geometry(w);
        } else if constexpr (std::is_same_v<E, CloseRequested>) {
          close_main_window(loop);
        } else if constexpr (std::is_same_v<E, Focused>) {
          w.focused = e.gained;
          if (e.gained) {
            trace_mark("focus_gained");
            if (!std::exchange(w.focus_gained_once, true) && start_refresh_covers_focus(w)) {
              trace_mark("focus_refresh_covered");
            } else {
              refresh_repository_async(w);
            }
          }
          request_redraw(w);
        } else if constexpr (std::is_same_v<E, ModifiersChanged>) {
          w.modifiers = e.modifiers.bits;
        } else if constexpr (std::is_same_v<E, KeyboardInput>) {
          handle_keyboard_input(
              w, KeyboardFields{text_->commit_field, text_->dialog_input, text_->font_system},
              e.event);
        } else if constexpr (std::is_same_v<E, CursorMoved>) {
          handle_pointer_motion(w, targets, e.x, e.y);
        } else if constexpr (std::is_same_v<E, MouseWheel>) {
          handle_wheel(w, text_->commit_field, text_->font_system, e.dx, e.dy);
        } else if constexpr (std::is_same_v<E, MouseInput>) {
          if (e.button == MouseButton::Left && !e.pressed) {
            handle_left_release(w);
          } else if (e.button == MouseButton::Middle && e.pressed) {
            handle_middle_press(w);
          } else if (e.button == MouseButton::Right && e.pressed) {
            open_context_menu(w);
            request_redraw(w);
          } else if (e.button == MouseButton::Left && e.pressed) {
            LeftPressHooks hooks;
            hooks.click_context_menu = [&] {
              click_context_menu(
                  w, MenuTools{launcher, DialogInput{text_->dialog_input, text_->font_system}});
            };
            hooks.close_main_window = [&] { close_main_window(loop); };
            hooks.open_config_editor = [&] {
              open_config_editor(w, loop, host(), services_.ensure_config);
            };
            handle_left_press(w, targets, hooks);
          }
        } else if constexpr (std::is_same_v<E, ScaleFactorChanged>) {
          w.scale = static_cast<float>(e.scale);
          set_git_text_scale(*text_, w.scale);
          request_redraw(w);
        } else if constexpr (std::is_same_v<E, RedrawRequested>) {
          if (!gpu_) {
            w.redraw_pending = false;
          } else if (auto drawn = render_git_window(w, *text_, *gpu_, w.ports.clock->now());
                     !drawn) {
            // Nothing can be shown any more: the program ends, the session stored.
            close_config_editor(w);
            persist_session(w);
            end_with_error(loop, drawn.error());
          }
        } else if constexpr (std::is_same_v<E, HitTestPress>) {
          // The system took the press for a move or resize; it still counts as the
          // previous press, so a double press on the strip is seen.
          w.last_press = PreviousPress{w.ports.clock->now(), e.x, e.y};
        }
      },
      event);
}

}  // namespace tolvan
