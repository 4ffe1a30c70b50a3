local ok = pcall(require, "mytheme")
return {
  theme = { base = "space", bg = "#101010", graph_colors = { "#f00", "#0f0", "#00f" },
            border_width = 2, graph_node_scale = 9 },
  ui_font = "DejaVu Sans Mono",
  cursor_blink = ok,
  cursor_blink_ms = "530",
  git_history_all_branches = false,
  tab_bar_width = 1e40,
  tab_bar_height = -3.5,
  tab_reorder = nil,
  animations = 0,
  restore_tabs = "yes",
  keys = { save = "ctrl+alt+s", undo = "ctrl+", redo = { "ctrl+y" }, paste = "shift+Ins" },
}
