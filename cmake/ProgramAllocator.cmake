# The program's own executables (the program, its tests and its benchmarks)
# allocate with mimalloc rather than the C library's allocator. Threads below
# the window and the window share the allocator: the C library's guards each
# arena with a lock, so a worker below the window that lost the core while
# holding one (in any malloc or free, or trimming an arena) kept the window
# waiting in its next free until the worker got the core back, which on a
# busy core took up to a second. mimalloc frees another thread's blocks and
# gives memory back without a lock the window could wait for.
# The reader program keeps the C library's allocator: its memory cap and
# arena limit are made for it.
find_package(mimalloc 2.0 REQUIRED)

function(vantrello_program_allocator target)
  target_link_libraries(${target} PRIVATE mimalloc)
endfunction()
