# Our own targets build warning-free; libraries are included as system headers.
# -Wnull-dereference is left out: at -O2 and above GCC 12 reports it inside inlined
# library code (std::string, nlohmann::json) where no null can occur.
function(tamo_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
    -Wold-style-cast -Wcast-align -Woverloaded-virtual -Wimplicit-fallthrough
    $<$<BOOL:${TAMO_WERROR}>:-Werror>)
endfunction()
