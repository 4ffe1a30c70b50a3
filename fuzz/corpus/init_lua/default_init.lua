-- tolvan - your config. Ctrl+S saves it and applies it immediately.
--
-- Everything is optional: delete a line to get its default back, or delete the
-- whole table for a stock tolvan. Every option, every theme colour and every
-- keybind is listed on the website:
--   https://tolvan.dev

return {
  -- Bundled: "eink" (light), "space", "forest", "deep_ocean", "mars".
  -- Your own theme goes in a .lua file next to this one: require("mytheme")
  theme = "eink",

  -- ui_font = "Cascadia Code",  -- default is the bundled JetBrains Mono

  cursor_blink = true,
  -- cursor_blink_ms = 530,

  -- History walks every branch; false shows only the current one.
  git_history_all_branches = true,

  -- Repo tabs.
  -- tab_bar_width = 180,   -- each tab's width
  -- tab_bar_height = 30,   -- the title bar they sit in
  -- tab_reorder = true,    -- drag a tab to move it
  -- animations = true,     -- tabs slide into place
  restore_tabs = true,      -- reopen last session's tabs

  -- Remap anything you like; commands you leave out keep their defaults.
  keys = {
    open_folder = "ctrl+o",
  },
}
