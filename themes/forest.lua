-- forest: soft greens and bark browns on a dark forest floor.
return {
  name = "forest",

  bg = "#10160f",             -- the page: windows and text areas
  fg = "#d6dfc9",             -- ordinary text
  sel = "#2f4530",            -- selection wash
  dim = "#74836c",            -- secondary text, inactive icons
  panel = "#161d14",          -- title bar, toolbar, side panel
  cur_line = "#182016",       -- the caret's line
  border = "#2d3a2a",         -- window outline
  head_dot = "#f2f7ec",       -- HEAD's dot in the commit graph
  git_badge = "#6aa9c0",      -- count badges on the toolbar
  diff_add = "#6fbf5f",       -- added lines
  diff_removed = "#cc5f4f",   -- removed lines
  diff_hunk = "#d08f4f",      -- hunk headers
  conflict = "#cc5f4f",       -- conflicted files
  keyword = "#d08f4f",        -- Lua syntax colours
  ["function"] = "#8cc06a",
  type = "#63ae90",
  string = "#c7b45c",
  comment = "#5f6d58",
  number = "#bf7f9f",

  border_width = 1,
  graph_lane_width = 14,
  graph_line_width = 1.6,
  graph_node_scale = 1.0,

  -- Lane colours of the commit graph, used in turn per branch.
  graph_colors = {
    "#8cc06a", "#d08f4f", "#63ae90", "#c7b45c",
    "#bf7f9f", "#6aa9c0", "#9fbf5f", "#b0704a",
  },
}
