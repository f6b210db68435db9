# How long the long tests take, roughly, so that ctest starts the longest
# first even on a first run, before it has times of its own.
#
#   zwack_test_costs(<test> <seconds> [<test> <seconds> ...])
#   zwack_test_costs(CHAIN <test> <seconds> [<test> <seconds> ...])
#
# CHAIN is for tests that hold one lock and so run one after another: each
# costs its own seconds and the whole chain's, so the chain starts before
# any single test shorter than all of it.
function(zwack_test_costs)
    set(pairs ${ARGN})
    set(chain 0)
    if(ARGV0 STREQUAL "CHAIN")
        list(POP_FRONT pairs)
        set(rest ${pairs})
        while(rest)
            list(POP_FRONT rest test seconds)
            math(EXPR chain "${chain} + ${seconds}")
        endwhile()
    endif()
    while(pairs)
        list(POP_FRONT pairs test seconds)
        math(EXPR cost "${chain} + ${seconds}")
        set_tests_properties(${test} PROPERTIES COST ${cost})
    endwhile()
endfunction()
