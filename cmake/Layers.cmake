# The layers of the program's libraries, lowest first. A library links, and
# its sources include, only libraries of a lower layer:
#   platform → shared → library → search, fileops, desktop → cleanup, reader → store → app
# (the duplicate finders in cleanup read pictures through the text
# extractor's image helpers in search; the reader program runs the text
# extractor and the thumbnail maker for the program).
set(VANTRELLO_LAYERS platform shared library search fileops desktop cleanup reader store app)
set(VANTRELLO_LAYER_platform 0)
set(VANTRELLO_LAYER_shared 1)
set(VANTRELLO_LAYER_library 2)
set(VANTRELLO_LAYER_search 3)
set(VANTRELLO_LAYER_fileops 3)
set(VANTRELLO_LAYER_desktop 3)
set(VANTRELLO_LAYER_cleanup 4)
set(VANTRELLO_LAYER_reader 4)
set(VANTRELLO_LAYER_store 5)
set(VANTRELLO_LAYER_app 6)

# The folder of each layer's sources, from the project root.
function(vantrello_layer_folder layer out)
  if(layer STREQUAL "shared")
    set(${out} shared PARENT_SCOPE)
  else()
    set(${out} Vantrello/${layer} PARENT_SCOPE)
  endif()
endfunction()
