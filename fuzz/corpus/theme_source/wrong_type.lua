return { panel = {}, graph_colors = "red" }
