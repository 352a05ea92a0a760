# lumivex_web_page(TARGET [FONTS]): the web page of a program built with emscripten (emcmake).
# The program's module (TARGET.js, .wasm, .worker.js) gets a page TARGET.html beside it, with the
# page's script and style; serve the folder with cross-origin isolation (scripts/web.sh serve
# does) and open TARGET.html. FONTS: the page loads the Liberation faces from fonts/ beside it,
# for programs that draw text. The link options the program needs come with Lumivex::lumivex.
set(LUMIVEX_WEB_DIR ${CMAKE_CURRENT_LIST_DIR}/../web)
if(NOT EXISTS ${LUMIVEX_WEB_DIR}/page.html.in)
  set(LUMIVEX_WEB_DIR ${CMAKE_CURRENT_LIST_DIR}/../../../share/lumivex/web)  # installed
endif()
set(LUMIVEX_WEB_FONTS
  LiberationSans-Regular.ttf LiberationSans-Bold.ttf LiberationSans-Italic.ttf
  LiberationSans-BoldItalic.ttf LiberationSerif-Regular.ttf LiberationSerif-Bold.ttf
  LiberationSerif-Italic.ttf LiberationSerif-BoldItalic.ttf LiberationMono-Regular.ttf
  LiberationMono-Bold.ttf LiberationMono-Italic.ttf LiberationMono-BoldItalic.ttf
  DejaVuSans.ttf)

function(lumivex_web_page target)
  cmake_parse_arguments(PAGE "FONTS" "" "" ${ARGN})
  set_target_properties(${target} PROPERTIES SUFFIX ".js")
  get_target_property(folder ${target} RUNTIME_OUTPUT_DIRECTORY)
  if(NOT folder)
    set(folder ${CMAKE_CURRENT_BINARY_DIR})
  endif()
  set(LUMIVEX_PAGE_NAME ${target})
  set(LUMIVEX_PAGE_FONTS "")
  if(PAGE_FONTS)
    list(TRANSFORM LUMIVEX_WEB_FONTS PREPEND "\"" OUTPUT_VARIABLE quoted)
    list(TRANSFORM quoted APPEND "\"")
    list(JOIN quoted ", " LUMIVEX_PAGE_FONTS)
  endif()
  configure_file(${LUMIVEX_WEB_DIR}/page.html.in ${folder}/${target}.html @ONLY)
  configure_file(${LUMIVEX_WEB_DIR}/lumivex_page.js ${folder}/lumivex_page.js COPYONLY)
  configure_file(${LUMIVEX_WEB_DIR}/lumivex_page.css ${folder}/lumivex_page.css COPYONLY)
  if(PAGE_FONTS)
    foreach(font ${LUMIVEX_WEB_FONTS})
      foreach(place /usr/share/fonts/truetype/liberation2 /usr/share/fonts/truetype/dejavu)
        if(EXISTS ${place}/${font})
          configure_file(${place}/${font} ${folder}/fonts/${font} COPYONLY)
        endif()
      endforeach()
    endforeach()
  endif()
endfunction()
