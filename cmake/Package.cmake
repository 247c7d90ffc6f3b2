# The Debian package: `cpack -G DEB` in the build folder makes
# zindra_<version>_<arch>.deb from the install rules in Install.cmake.

set(ZINDRA_MAINTAINER "Zindra maintainers <maintainers@zindra.invalid>" CACHE STRING
    "Name and address of the package's maintainer")

# The package's own files in share/doc, as Debian wants them: the copyright
# as it is, the changelog compressed the same way as the manual page.
execute_process(COMMAND gzip -9n -c ${CMAKE_CURRENT_SOURCE_DIR}/packaging/debian/changelog
                OUTPUT_FILE ${CMAKE_CURRENT_BINARY_DIR}/install/changelog.gz
                COMMAND_ERROR_IS_FATAL ANY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS packaging/debian/changelog)
install(FILES packaging/debian/copyright ${CMAKE_CURRENT_BINARY_DIR}/install/changelog.gz
        DESTINATION share/doc/zindra)

# Packaging installs; it must not build every test and benchmark first.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY TRUE)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zindra)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ZINDRA_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the program links come from the binary itself.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The windows name Times New Roman and Arial; these fonts have their metrics.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS fonts-liberation2)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "visualizzatore di gabole per videogiochi")
set(CPACK_PACKAGE_DESCRIPTION "Zindra legge una grande raccolta di gabole per videogiochi: si sceglie un
gioco dall'elenco ordinato dei titoli e se ne leggono i trucchi, che si
possono stampare o copiare negli Appunti. La raccolta sta in un solo file,
cheats.dat, accanto al programma in /usr/lib/zindra; chi la aggiorna ne
salva una copia propria in ~/.local/share/zindra.")

include(CPack)
