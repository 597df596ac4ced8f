// The trusted keys of the key directories and the detached signatures they verify, with key
// pairs made by openssl for the test.
#include "menubar/rules/TrustedKeys.h"
#include "menubar/rules/UpdateSignature.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace moorline {
namespace {

class Signatures : public ::testing::Test {
protected:
    // NAME.key and NAME.pem in the directory.
    void makeKey(const std::string& directory, const std::string& name) {
        std::filesystem::create_directories(directory);
        const std::string key = directory + "/" + name + ".key";
        // A failed ASSERT leaves only this helper, not the test that called it, which then goes on
        // without the key.
        ASSERT_EQ(test::runProgram("openssl", {"genpkey", "-algorithm", "ed25519", "-out", key})
                      .exitStatus,
                  0);
        // Writes only the public half. The private .key file stays in the same directory, so
        // loading must pass over it without counting it or reporting a problem.
        ASSERT_EQ(test::runProgram("openssl", {"pkey", "-in", key, "-pubout", "-out",
                                               directory + "/" + name + ".pem"})
                      .exitStatus,
                  0);
    }
    std::string sign(const std::string& key, const std::string& data) {
        // Each call overwrites the same file, which is fine because openssl has finished with it
        // before sign() returns.
        const std::string path = dir.writeFile("data", data);
        const auto signed_ =
            test::runProgram("openssl", {"pkeyutl", "-sign", "-inkey", key, "-rawin", "-in", path});
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_EQ(signed_.exitStatus, 0) << signed_.error;
        return signed_.output;
    }

    test::TempDir dir;
};

TEST_F(Signatures, AnyTrustedKeyOfEitherDirectoryVerifiesExactlyItsOwnSignatures) {
    makeKey(dir / "shipped", "vendor");
    makeKey(dir / "fleet", "fleet");
    // A sound key in a directory that is not given to load(), so that its signatures are well
    // formed but not trusted.
    makeKey(dir / "elsewhere", "unknown");
    dir.writeFile("fleet/broken.pem",
                  "-----BEGIN PUBLIC KEY-----\nAAAA\n-----END PUBLIC KEY-----\n");
    dir.writeFile("fleet/notes.txt", "not a key, not read");
    // An RSA key is a key, but not one that signs these files.
    ASSERT_EQ(test::runProgram("openssl", {"genpkey", "-algorithm", "rsa", "-pkeyopt",
                                           "rsa_keygen_bits:1024", "-out", dir / "rsa.key"})
                  .exitStatus,
              0);
    ASSERT_EQ(test::runProgram("openssl", {"pkey", "-in", dir / "rsa.key", "-pubout", "-out",
                                           dir / "fleet/rsa.pem"})
                  .exitStatus,
              0);

    std::vector<std::string> problems;
    const TrustedKeys keys =
        TrustedKeys::load({dir / "shipped", dir / "fleet", dir / "missing"}, &problems);
    // The vendor and fleet keys. The directory that does not exist adds neither a key nor a
    // problem, and the two unusable .pem files are reported without keeping the fleet key beside
    // them from loading.
    EXPECT_EQ(keys.size(), 2u);
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_EQ(problems[0], dir / "fleet/broken.pem" + ": not an Ed25519 public key");
    EXPECT_EQ(problems[1], dir / "fleet/rsa.pem" + ": not an Ed25519 public key");

    // The line end belongs to the signed bytes; nothing is trimmed before signing or verifying.
    const std::string data = "1.2.3;https://h.test/a.deb\r\n";
    const std::string byVendor = sign(dir / "shipped/vendor.key", data);
    const std::string byFleet = sign(dir / "fleet/fleet.key", data);
    const std::string byUnknown = sign(dir / "elsewhere/unknown.key", data);
    // The cases below change byte 10 and cut to 63 bytes, so a signature of another size has to
    // stop the test here.
    ASSERT_EQ(byVendor.size(), UpdateSignature::kSize);

    struct Case {
        const char* name;
        std::string data;
        std::string signature;
        // Gives both the expected verdict and the exact message. Flipping the lowest bit of byte
        // 10 keeps the size at 64, so that case gets past the length check and fails at the keys,
        // whereas 63 or 65 bytes fail on length.
        const char* error; // nullptr: verified
    } cases[] = {
        {"the shipped key", data, byVendor, nullptr},
        {"the fleet's key", data, byFleet, nullptr},
        {"an unknown key", data, byUnknown, "no trusted key verifies the signature"},
        {"other data", data + "x", byVendor, "no trusted key verifies the signature"},
        {"one bit changed", data, std::string(byVendor).replace(10, 1, 1, byVendor[10] ^ 1),
         "no trusted key verifies the signature"},
        {"truncated", data, byVendor.substr(0, 63),
         "the signature file is not a 64-byte Ed25519 signature"},
        {"with a line end", data, byVendor + "\n",
         "the signature file is not a 64-byte Ed25519 signature"},
        {"empty", data, "", "the signature file is not a 64-byte Ed25519 signature"},
    };
    for (const auto& c : cases) {
        // New for each case, so a verified signature must leave it empty.
        std::string error;
        EXPECT_EQ(keys.verifies(c.data, c.signature, &error), c.error == nullptr) << c.name;
        EXPECT_EQ(error, c.error ? c.error : "") << c.name;
    }
    const std::string file = dir.writeFile("package.deb", data);
    // The file holds the same bytes as data, so the signature made for the string fits it. A null
    // error pointer is accepted here.
    EXPECT_TRUE(keys.verifiesFile(file, byFleet, nullptr));
    std::string error;
    // A file that cannot be read counts as not verified, with the system's reason after the path.
    EXPECT_FALSE(keys.verifiesFile(dir / "gone.deb", byFleet, &error));
    EXPECT_EQ(error, dir / "gone.deb" + ": No such file or directory");
    // Without keys the message differs from that of a signature no key matches. It also has to
    // replace the text left from the call before, since the whole string is compared.
    EXPECT_FALSE(TrustedKeys().verifies(data, byVendor, &error));
    EXPECT_EQ(error, "no trusted key is installed");
}

} // namespace
} // namespace moorline
