// MD5 against the RFC 1321 suite and, around the padding's block boundary, against the
// system's own MD5 (CryptoAPI), an implementation independent of ours.
#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, which it needs.
#include <wincrypt.h>

#include "Md5.h"
#include "Utf8.h"

namespace {

std::string SystemMd5Hex(const std::string& bytes) {
    HCRYPTPROV provider = 0;
    HCRYPTHASH hash = 0;
    std::string hex;
    if (CryptAcquireContextW(&provider, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT)) {
        if (CryptCreateHash(provider, CALG_MD5, 0, 0, &hash)) {
            BYTE digest[16];
            DWORD size = sizeof(digest);
            if (CryptHashData(hash, reinterpret_cast<const BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size()), 0) &&
                CryptGetHashParam(hash, HP_HASHVAL, digest, &size, 0)) {
                char text[3];
                for (DWORD i = 0; i < size; ++i) {
                    snprintf(text, sizeof(text), "%02X", digest[i]);
                    hex += text;
                }
            }
            CryptDestroyHash(hash);
        }
        CryptReleaseContext(provider, 0);
    }
    return hex;
}

TEST(Md5Test, Rfc1321Suite) {
    struct Case {
        const char* text;
        const char* digest;
    } cases[] = {
        {"", "D41D8CD98F00B204E9800998ECF8427E"},
        {"a", "0CC175B9C0F1B6A831C399E269772661"},
        {"abc", "900150983CD24FB0D6963F7D28E17F72"},
        {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
        {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "D174AB98D277D9F5A5611C2C9F419D9F"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57EDF4A22BE3C955AC49DA2E2107B67A"},
    };
    for (const Case& c : cases) {
        // A length of 0 makes Md5Hex measure the text itself: "abc" with 0 must give the same
        // digest as with 3.
        EXPECT_EQ(c.digest, Md5Hex(c.text, 0)) << c.text;
        EXPECT_EQ(c.digest, Md5Hex(c.text, strlen(c.text))) << c.text;
    }
}

TEST(Md5Test, LengthsAroundTheBlockBoundaryMatchTheSystemMd5) {
    // Padding adds at least nine bytes, 0x80 and the 8-byte length. 55 + 9 = 64 still fits one
    // block while 56 needs a second, and 119 and 120 straddle the next boundary in the same way.
    for (size_t length : {1, 55, 56, 57, 63, 64, 65, 119, 120, 128, 1000}) {
        std::string bytes;
        // The values run from 1 to 255 and are never zero: i = 7 gives 1 + 259 % 255 = 5.
        for (size_t i = 0; i < length; ++i) bytes += static_cast<char>(1 + (i * 37) % 255);
        std::string reference = SystemMd5Hex(bytes);
        // Stops when the system gave no digest, which would otherwise look like a fault in Md5Hex.
        ASSERT_EQ(32u, reference.size());
        EXPECT_EQ(reference, Md5Hex(bytes.data(), bytes.size())) << length;
    }
}

// The digest is of the bytes as given: a GBK script's 中 is hashed as D6 D0, the program's
// UTF-8 text of it as E4 B8 AD.
TEST(Md5Test, ChineseIsHashedAsTheBytesGiven) {
    const std::string gbk = Utf8ToCodePage("中", 936);
    ASSERT_EQ("\xD6\xD0", gbk);
    EXPECT_EQ(SystemMd5Hex("\xD6\xD0"), Md5Hex(gbk.c_str(), 0));
    EXPECT_EQ(SystemMd5Hex("\xE4\xB8\xAD"), Md5Hex("中", 0));
    EXPECT_NE(Md5Hex("中", 0), Md5Hex(gbk.c_str(), 0));
}

}  // namespace
