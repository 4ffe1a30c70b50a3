-- space: pale starlight on a deep night sky.
return {
  name = "space",

  bg = "#0b0e18",             -- the page: windows and text areas
  fg = "#c9cde4",             -- ordinary text
  sel = "#2c3557",            -- selection wash
  dim = "#6b7290",            -- secondary text, inactive icons
  panel = "#121624",          -- title bar, toolbar, side panel
  cur_line = "#131829",       -- the caret's line
  border = "#2a3150",         -- window outline
  head_dot = "#ffffff",       -- HEAD's dot in the commit graph
  git_badge = "#6fb2e8",      -- count badges on the toolbar
  diff_add = "#5ec27a",       -- added lines
  diff_removed = "#e0645f",   -- removed lines
  diff_hunk = "#b58ce0",      -- hunk headers
  conflict = "#e0645f",       -- conflicted files
  keyword = "#b58ce0",        -- Lua syntax colours
  ["function"] = "#6fb2e8",
  type = "#58c8c0",
  string = "#d8a657",
  comment = "#5a6180",
  number = "#e07b9a",

  border_width = 1,
  graph_lane_width = 14,
  graph_line_width = 1.6,
  graph_node_scale = 1.0,

  -- Lane colours of the commit graph, used in turn per branch.
  graph_colors = {
    "#6fb2e8", "#b58ce0", "#58c8c0", "#e07b9a",
    "#d8a657", "#5ec27a", "#8f8fd8", "#c86fd0",
  },
}
