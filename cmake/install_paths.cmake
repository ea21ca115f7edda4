# Runs while installing (see install.cmake): writes the launcher, the
# desktop entry and the manual page from the prefix in force now, and
# installs them with the changelog and the recording format's description
# (docs/recording.md), compressed as Debian keeps documents.  DESTDIR, when
# set, is added by file(INSTALL) and so never appears inside the files.

function(vorago_full_path out dir)
  if(IS_ABSOLUTE "${dir}")
    set(${out} "${dir}" PARENT_SCOPE)
  else()
    set(${out} "${CMAKE_INSTALL_PREFIX}/${dir}" PARENT_SCOPE)
  endif()
endfunction()

vorago_full_path(games "${VORAGO_INSTALL_GAMESDIR}")
vorago_full_path(program "${VORAGO_INSTALL_PROGRAMDIR}")
vorago_full_path(sounds "${VORAGO_INSTALL_SOUNDSDIR}")
vorago_full_path(apps "${VORAGO_INSTALL_APPSDIR}")
vorago_full_path(man6 "${VORAGO_INSTALL_MAN6DIR}")
vorago_full_path(doc "${VORAGO_INSTALL_DOCDIR}")

# A word in single quotes for the shell.
function(vorago_sh_word out text)
  string(REPLACE "'" "'\\''" text "${text}")
  set(${out} "'${text}'" PARENT_SCOPE)
endfunction()

# The desktop entry's Exec value: a path holding a character the format
# reserves is quoted, with its own escapes, and then every backslash is
# doubled again as the format's strings require.
function(vorago_desktop_exec out path)
  string(REPLACE "%" "%%" v "${path}")
  if(v MATCHES "[ \t\"'\\<>~|&;$*?#()`]")
    string(REGEX REPLACE "([\"`$\\])" "\\\\\\1" v "${v}")
    set(v "\"${v}\"")
  endif()
  string(REPLACE "\\" "\\\\" v "${v}")
  set(${out} "${v}" PARENT_SCOPE)
endfunction()

# Manual page text: a backslash is roff's escape character.
function(vorago_roff out text)
  string(REPLACE "\\" "\\e" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The launcher finds the sounds and the program relative to itself, so the
# installed tree works wherever it is unpacked.
file(RELATIVE_PATH to_sounds "${games}" "${sounds}")
file(RELATIVE_PATH to_program "${games}" "${program}/vorago")
vorago_sh_word(VORAGO_LAUNCHER_TO_SOUNDS "${to_sounds}")
vorago_sh_word(VORAGO_LAUNCHER_TO_PROGRAM "${to_program}")
vorago_desktop_exec(VORAGO_DESKTOP_EXEC "${games}/vorago")
vorago_roff(VORAGO_LAUNCHER_PATH "${games}/vorago")
vorago_roff(VORAGO_PROGRAM_PATH "${program}/vorago")
vorago_roff(VORAGO_SOUNDS_PATH "${sounds}")
vorago_roff(VORAGO_DOC_PATH "${doc}")

# A stripped install (cmake --install --strip, the package) also drops the
# compiler's notes, as Debian's own packaging tools do.
if(CMAKE_INSTALL_DO_STRIP AND VORAGO_STRIP)
  execute_process(COMMAND "${VORAGO_STRIP}" --remove-section=.comment --remove-section=.note
                          "$ENV{DESTDIR}${program}/vorago"
                  RESULT_VARIABLE strip_status)
  if(NOT strip_status EQUAL 0)
    message(FATAL_ERROR "strip failed on ${program}/vorago")
  endif()
endif()

set(out "${VORAGO_STAGING}")
configure_file("${VORAGO_PACKAGING}/vorago.in" "${out}/vorago" @ONLY)
configure_file("${VORAGO_PACKAGING}/vorago.desktop.in" "${out}/vorago.desktop" @ONLY)
configure_file("${VORAGO_PACKAGING}/vorago.6.in" "${out}/vorago.6" @ONLY)
configure_file("${VORAGO_SOURCE}/debian/changelog" "${out}/changelog" COPYONLY)
configure_file("${VORAGO_SOURCE}/docs/recording.md" "${out}/recording.md" COPYONLY)

# Debian's way: best compression, no name or time stamp in the header.
execute_process(COMMAND gzip -9nf "${out}/vorago.6" "${out}/changelog" "${out}/recording.md"
                RESULT_VARIABLE gzip_status)
if(NOT gzip_status EQUAL 0)
  message(FATAL_ERROR "gzip failed on the manual page, the changelog or recording.md")
endif()

set(readable OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
file(INSTALL "${out}/vorago" DESTINATION "${games}"
     FILE_PERMISSIONS ${readable} OWNER_EXECUTE GROUP_EXECUTE WORLD_EXECUTE)
file(INSTALL "${out}/vorago.desktop" DESTINATION "${apps}" FILE_PERMISSIONS ${readable})
file(INSTALL "${out}/vorago.6.gz" DESTINATION "${man6}" FILE_PERMISSIONS ${readable})
file(INSTALL "${out}/changelog.gz" "${out}/recording.md.gz" DESTINATION "${doc}"
     FILE_PERMISSIONS ${readable})
