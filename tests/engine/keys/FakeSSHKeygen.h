#pragma once

#include "TempWorkspace.h"

#include <QByteArray>
#include <QString>

namespace velmora::test {

// A shell script that answers the ssh-keygen probe like the real tool and otherwise runs
// `body` with the arguments in "$@". Returns its path.
inline QString writeFakeSSHKeygen(const TempWorkspace &workspace, const QString &name, const QByteArray &body)
{
    const QByteArray script = "#!/bin/sh\n"
                              "case \"$1\" in\n"
                              "'-?') echo 'usage: ssh-keygen [-q] [-b bits] [-C comment] [-f output_keyfile]'\n"
                              "      echo '  [-N new_passphrase] [-t dsa | ecdsa | ed25519 | rsa] -p -y -l'\n"
                              "      exit 1 ;;\n"
                              "-l) echo \"$3 is not a public key file.\"; exit 255 ;;\n"
                              "esac\n"
        + body;
    return workspace.write(name, script, 0755);
}

// The body of a fake that writes placeholder key files at the path after "-f" and succeeds.
inline QByteArray fakeKeyFileWriter()
{
    return "while [ $# -gt 0 ]; do [ \"$1\" = -f ] && key=$2; shift; done\n"
           "echo private > \"$key\"; echo public > \"$key.pub\"\n";
}

} // namespace velmora::test
