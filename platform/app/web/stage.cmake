# Copies the page into the folder that fea-server serves, flat, as the server
# serves plain file names only: the page's own files, and the three.js modules
# from the npm packages that scripts/install-web.sh installs.
#   cmake -DSOURCE=<this folder> -DDESTINATION=<served folder> -P stage.cmake
file(GLOB page_files "${SOURCE}/*.html" "${SOURCE}/*.js" "${SOURCE}/*.css")
set(three "${SOURCE}/node_modules/three")
set(three_files
  "${three}/build/three.module.js"
  "${three}/build/three.core.js"
  "${three}/examples/jsm/controls/OrbitControls.js")
foreach(module IN LISTS three_files)
  if(NOT EXISTS "${module}")
    message(WARNING "three.js is not installed, the page cannot draw: run scripts/install-web.sh")
    set(three_files "")
    break()
  endif()
endforeach()
file(MAKE_DIRECTORY "${DESTINATION}")
file(COPY ${page_files} ${three_files} DESTINATION "${DESTINATION}")
