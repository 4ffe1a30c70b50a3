# tolvan_embed(<target> <symbol> <file>)
# Embeds a file's bytes in <target>. The generated header "embedded/<symbol>.h"
# declares tolvan::embedded::<symbol>() returning the bytes as a span.
function(tolvan_embed target symbol file)
  get_filename_component(abs "${file}" ABSOLUTE)
  set(out_dir "${CMAKE_BINARY_DIR}/embedded")
  set(cpp "${out_dir}/${symbol}.cpp")
  set(hdr "${out_dir}/embedded/${symbol}.h")
  add_custom_command(
    OUTPUT "${cpp}" "${hdr}"
    COMMAND ${CMAKE_COMMAND} -DIN=${abs} -DCPP=${cpp} -DHDR=${hdr} -DSYMBOL=${symbol}
            -P "${PROJECT_SOURCE_DIR}/cmake/embed_file.cmake"
    DEPENDS "${abs}" "${PROJECT_SOURCE_DIR}/cmake/embed_file.cmake"
    COMMENT "Embedding ${file}"
    VERBATIM)
  target_sources(${target} PRIVATE "${cpp}" "${hdr}")
  target_include_directories(${target} PUBLIC "${out_dir}")
endfunction()
