# The rules that the simulator, the domain and the client share, defined once
# for both bitnesses: kelvane_add_rules_layer() makes the library kelvane_rules,
# which links nothing, not even the COM layer.
set(KELVANE_RULES_SOURCES DomainUrl.cpp FileNameRule.cpp PathSpelling.cpp SaveAsNameRule.cpp)
list(TRANSFORM KELVANE_RULES_SOURCES PREPEND ${CMAKE_CURRENT_LIST_DIR}/)

function(kelvane_add_rules_layer)
  add_library(kelvane_rules STATIC ${KELVANE_RULES_SOURCES})
  kelvane_include_root(kelvane_rules rules)
  kelvane_product_options(kelvane_rules)
endfunction()
