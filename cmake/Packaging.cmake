# A Debian package of what `cmake --install` installs, made by `cpack -G DEB` (scripts/package).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velmora)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Manage your SSH keys, client config and known hosts")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Velmora manages one person's SSH workspace: its key files, the client config, known_hosts, "
  "ssh-agent, terminal sessions and key deployment, through the OpenSSH tools.")
set(CPACK_PACKAGE_CONTACT "Velmora developers")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# The libraries the program links come from dpkg-shlibdeps; the tools it runs (ssh's, and xdg-open
# for folders and links) and Qt's Wayland platform, which it loads, are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "openssh-client, xdg-utils, qt6-wayland")
include(CPack)
