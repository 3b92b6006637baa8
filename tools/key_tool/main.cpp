// SPDX-License-Identifier: GPL-3.0-or-later
// key_tool: the data-file signing keys.
//   key_tool generate <private-key-file>        new key pair (file mode 0600)
//   key_tool public <key-file> <public-key-file> the public half alone
//   key_tool header <header.h> <key-file>...    the generated header of the
//                                               public keys to build in
//   key_tool sign <private-key-file> <file>     appends the signature
// Private numbers are written only to the private key file, never printed.
#include "tools/key_tool/rsa_key_pair.h"
#include "tools/store_packer/resource_store_packer.h"

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

int fail(const std::string& error) {
    std::fprintf(stderr, "key_tool: %s\n", error.c_str());
    return 1;
}

int usage() {
    std::fprintf(stderr,
                 "usage: key_tool generate <private-key>\n"
                 "       key_tool public <key> <public-key>\n"
                 "       key_tool header <header.h> <key>...\n"
                 "       key_tool sign <private-key> <file>\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace qndl;
    if (argc < 3) return usage();
    const std::string command = argv[1];
    std::string error;
    if (command == "generate" && argc == 3) {
        umask(077);
        RsaKeyPair pair;
        if (!generateRsaKeyPair(pair, error) || !writeWholeFile(argv[2], privateKeyFileText(pair), error))
            return fail(error);
        chmod(argv[2], 0600);
        return 0;
    }
    if (command == "public" && argc == 4) {
        RsaKeyPair pair;
        if (!readKeyFile(argv[2], pair, error) || !writeWholeFile(argv[3], publicKeyFileText(pair), error))
            return fail(error);
        return 0;
    }
    if (command == "header" && argc >= 4) {
        std::vector<RsaKeyPair> keys;
        for (int i = 3; i < argc; ++i) {
            RsaKeyPair pair;
            if (!readKeyFile(argv[i], pair, error)) return fail(error);
            keys.push_back(pair);
        }
        return writeWholeFile(argv[2], publicKeysHeader(keys), error) ? 0 : fail(error);
    }
    if (command == "sign" && argc == 4) {
        RsaKeyPair pair;
        if (!readKeyFile(argv[2], pair, error)) return fail(error);
        std::ifstream in(argv[3], std::ios::binary);
        if (!in) return fail(std::string("cannot open ") + argv[3]);
        std::vector<unsigned char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!appendDataFileSignature(file, pair, error) ||
            !writeWholeFile(argv[3], std::string(file.begin(), file.end()), error))
            return fail(error);
        return 0;
    }
    return usage();
}
