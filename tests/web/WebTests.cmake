# The web build's tests in headless chromium (tests/web/web_test.mjs), registered in the native
# test build. They test the web preset's output in build/web/site, which ./scripts/test builds first;
# without it, node or chromium they fail, saying what is missing.
find_program(STEELDUNE_NODE node)
set(WEB_SITE_DIR ${CMAKE_SOURCE_DIR}/build/web/site)
foreach(case loads offline journey menu level1 autoplay units)
  if(STEELDUNE_NODE)
    add_test(NAME web.${case}
      COMMAND ${STEELDUNE_NODE} ${CMAKE_SOURCE_DIR}/tests/web/web_test.mjs ${WEB_SITE_DIR} ${case}
      WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
  else()
    add_test(NAME web.${case} COMMAND ${CMAKE_COMMAND} -E false)
    message(WARNING "node is missing: the web tests will fail (install the Debian package nodejs)")
  endif()
  # One browser at a time: SwiftShader draws on the CPU, and two would slow each other past their waits.
  set_tests_properties(web.${case} PROPERTIES RESOURCE_LOCK chromium TIMEOUT 600 LABELS web)
endforeach()
