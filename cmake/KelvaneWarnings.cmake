# Compile options for the project's own code. Product code builds without
# exceptions or RTTI: every allocation is a nothrow one whose failure is a
# result, never a throw.
set(KELVANE_WARNINGS -Wall -Wextra -Werror -Wno-unknown-pragmas)

function(kelvane_common_options target)
  target_compile_options(${target} PRIVATE ${KELVANE_WARNINGS})
  target_compile_definitions(${target} PRIVATE _WIN32_WINNT=0x0601 WINVER=0x0601
                             UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX)
endfunction()

function(kelvane_product_options target)
  kelvane_common_options(${target})
  target_compile_options(${target} PRIVATE
      $<$<COMPILE_LANGUAGE:CXX>:-fno-exceptions -fno-rtti>)
endfunction()

# Executables and DLLs import only system DLLs: the compiler's run times go in.
function(kelvane_static_runtime target)
  target_link_options(${target} PRIVATE -static-libgcc -static-libstdc++ -static)
endfunction()
