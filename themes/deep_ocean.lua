-- deep_ocean: cool blues and sea greens on deep water.
return {
  name = "deep_ocean",

  bg = "#06131f",             -- the page: windows and text areas
  fg = "#c6dcea",             -- ordinary text
  sel = "#12405c",            -- selection wash
  dim = "#5f7f92",            -- secondary text, inactive icons
  panel = "#0a1a29",          -- title bar, toolbar, side panel
  cur_line = "#0c1f2f",       -- the caret's line
  border = "#1c3a50",         -- window outline
  head_dot = "#eaf6ff",       -- HEAD's dot in the commit graph
  git_badge = "#4f9fd0",      -- count badges on the toolbar
  diff_add = "#4fbf8f",       -- added lines
  diff_removed = "#d05f6f",   -- removed lines
  diff_hunk = "#4fb8d8",      -- hunk headers
  conflict = "#d05f6f",       -- conflicted files
  keyword = "#4fb8d8",        -- Lua syntax colours
  ["function"] = "#6f9fe0",
  type = "#57c9b0",
  string = "#d2bc7e",
  comment = "#4f6a7c",
  number = "#9f8fd8",

  border_width = 1,
  graph_lane_width = 14,
  graph_line_width = 1.6,
  graph_node_scale = 1.0,

  -- Lane colours of the commit graph, used in turn per branch.
  graph_colors = {
    "#4f9fd0", "#57c9b0", "#9f8fd8", "#d2bc7e",
    "#d05f6f", "#4fb8d8", "#7fb0a0", "#c07fb0",
  },
}
