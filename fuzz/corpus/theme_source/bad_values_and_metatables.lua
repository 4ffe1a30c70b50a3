local base = { bg = "#000", fg = "+f+f+f", sel = "not a colour", border_width = -1 / 0,
  graph_lane_width = 0 / 0, graph_node_scale = "2.5", graph_colors = { "#abc", 7, "\u{202e}x" } }
return setmetatable({ name = 42 }, { __index = function(_, k) return base[k] end })
