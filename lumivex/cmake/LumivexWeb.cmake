# lumivex_web_page(TARGET [FONTS]): the web page of a program built with emscripten (emcmake).
# The program's module (TARGET.js, .wasm, .worker.js) gets a page TARGET.html beside it, with the
# page's script and style; serve the folder with cross-origin isolation (scripts/web.sh serve
# does) and open TARGET.html. FONTS: the page loads the Liberation and DejaVu faces this machine
# has from fonts/ beside it, for programs that draw text. The link options the program needs come
# with Lumivex::lumivex.
set(LUMIVEX_WEB_DIR ${CMAKE_CURRENT_LIST_DIR}/../web)
if(NOT EXISTS ${LUMIVEX_WEB_DIR}/page.html.in)
  set(LUMIVEX_WEB_DIR ${CMAKE_CURRENT_LIST_DIR}/../../../share/lumivex/web)  # installed
endif()
set(LUMIVEX_WEB_FONTS
  LiberationSans-Regular.ttf LiberationSans-Bold.ttf LiberationSans-Italic.ttf
  LiberationSans-BoldItalic.ttf LiberationSerif-Regular.ttf LiberationSerif-Bold.ttf
  LiberationSerif-Italic.ttf LiberationSerif-BoldItalic.ttf LiberationMono-Regular.ttf
  LiberationMono-Bold.ttf LiberationMono-Italic.ttf LiberationMono-BoldItalic.ttf
  DejaVuSans.ttf DejaVuSans-Bold.ttf DejaVuSans-Oblique.ttf DejaVuSans-BoldOblique.ttf
  DejaVuSerif.ttf DejaVuSerif-Bold.ttf DejaVuSerif-Italic.ttf DejaVuSerif-BoldItalic.ttf
  DejaVuSansMono.ttf DejaVuSansMono-Bold.ttf DejaVuSansMono-Oblique.ttf
  DejaVuSansMono-BoldOblique.ttf)

function(lumivex_web_page target)
  cmake_parse_arguments(PAGE "FONTS" "" "" ${ARGN})
  set_target_properties(${target} PROPERTIES SUFFIX ".js")
  get_target_property(folder ${target} RUNTIME_OUTPUT_DIRECTORY)
  if(NOT folder)
    set(folder ${CMAKE_CURRENT_BINARY_DIR})
  endif()
  set(LUMIVEX_PAGE_NAME ${target})
  # The faces this machine has (Fontconfig finds the same ones for the native programs), copied
  # beside the page, which loads them.
  set(fonts "")
  if(PAGE_FONTS)
    foreach(font ${LUMIVEX_WEB_FONTS})
      foreach(place /usr/share/fonts/truetype/liberation2 /usr/share/fonts/truetype/dejavu)
        if(EXISTS ${place}/${font})
          configure_file(${place}/${font} ${folder}/fonts/${font} COPYONLY)
          list(APPEND fonts "\"${font}\"")
        endif()
      endforeach()
    endforeach()
  endif()
  list(JOIN fonts ", " LUMIVEX_PAGE_FONTS)
  configure_file(${LUMIVEX_WEB_DIR}/page.html.in ${folder}/${target}.html @ONLY)
  configure_file(${LUMIVEX_WEB_DIR}/lumivex_page.js ${folder}/lumivex_page.js COPYONLY)
  configure_file(${LUMIVEX_WEB_DIR}/lumivex_page.css ${folder}/lumivex_page.css COPYONLY)
endfunction()
