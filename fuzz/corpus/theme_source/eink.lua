-- eink: dark ink on warm paper, the default.
return {
  name = "eink",

  bg = "#f7f6f2",             -- the page: windows and text areas
  fg = "#23211e",             -- ordinary text
  sel = "#9cb0c2",            -- selection wash
  dim = "#8a867e",            -- secondary text, inactive icons
  panel = "#eceae4",          -- title bar, toolbar, side panel
  cur_line = "#efede7",       -- the caret's line
  border = "#c8c4ba",         -- window outline
  head_dot = "#ffffff",       -- HEAD's dot in the commit graph
  git_badge = "#4377a8",      -- count badges on the toolbar
  diff_add = "#3f7a3f",       -- added lines
  diff_removed = "#a83f3a",   -- removed lines
  diff_hunk = "#4377a8",      -- hunk headers
  conflict = "#b04a44",       -- conflicted files
  keyword = "#8a3b4b",        -- Lua syntax colours
  ["function"] = "#375a7a",
  type = "#4a6340",
  string = "#6e5a2e",
  comment = "#9a968c",
  number = "#744882",

  border_width = 1,
  graph_lane_width = 14,
  graph_line_width = 1.6,
  graph_node_scale = 1.0,

  -- Lane colours of the commit graph, used in turn per branch.
  graph_colors = {
    "#3f7cc0", "#d07a2f", "#4e9a51", "#9a5cb0",
    "#c04a4a", "#2f9c9c", "#b08a2f", "#c05a8f",
  },
}
