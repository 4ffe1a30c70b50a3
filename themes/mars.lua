-- mars: rust, ochre and dust on a dark red ground.
return {
  name = "mars",

  bg = "#170d0a",             -- the page: windows and text areas
  fg = "#ecd5c4",             -- ordinary text
  sel = "#4a2418",            -- selection wash
  dim = "#8e6d5c",            -- secondary text, inactive icons
  panel = "#1e120d",          -- title bar, toolbar, side panel
  cur_line = "#221410",       -- the caret's line
  border = "#3d2318",         -- window outline
  head_dot = "#fff2e8",       -- HEAD's dot in the commit graph
  git_badge = "#d08f4f",      -- count badges on the toolbar
  diff_add = "#8fae5f",       -- added lines
  diff_removed = "#d9483f",   -- removed lines
  diff_hunk = "#e06a45",      -- hunk headers
  conflict = "#d9483f",       -- conflicted files
  keyword = "#e06a45",        -- Lua syntax colours
  ["function"] = "#dc9a4e",
  type = "#c7b06a",
  string = "#b58a68",
  comment = "#7a5a4a",
  number = "#cf6f8f",

  border_width = 1,
  graph_lane_width = 14,
  graph_line_width = 1.6,
  graph_node_scale = 1.0,

  -- Lane colours of the commit graph, used in turn per branch.
  graph_colors = {
    "#e06a45", "#dc9a4e", "#c7b06a", "#8fae5f",
    "#cf6f8f", "#b0764f", "#c05f3f", "#9f8f7f",
  },
}
