/*
 * Makes short-lived P-256 keys and certificates by running the openssl program, with files in one
 * folder passing results from step to step. The constructor leaves the authority's key and
 * certificate there, and issue() signs with them, so it needs ready() to be true; selfSigned()
 * uses neither. A failed openssl step gives empty paths.
 */
#include "tests/support/TestAuthority.h"

#include "tests/support/ChildProcess.h"
#include "tests/support/TempXdgEnv.h"

#include <filesystem>

namespace {

const char* const kOpenssl = "/usr/bin/openssl";

} // namespace

TestAuthority::TestAuthority(const std::string& folder)
    : folder_(folder)
    , ca_(folder + "/ca.pem")
{
    std::filesystem::create_directories(folder_);
    writeWholeFile(folder_ + "/ca.cnf", "basicConstraints=critical,CA:TRUE\nkeyUsage=critical,keyCertSign,cRLSign\n");
    ready_ = run({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-keyout",
        folder_ + "/ca.key", "-out", ca_, "-days", "2", "-subj", "/CN=Vantiro test authority", "-addext",
        "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign"});
}

bool TestAuthority::run(const std::vector<std::string>& args) const
{
    // The output is collected but dropped; only exit status 0 counts as success.
    std::string out;
    return ChildProcess::run(kOpenssl, args, &out) == 0;
}

// `file` must not be "ca", since ca.pem and ca.key are the authority's own.
TestAuthority::Issued TestAuthority::issue(const std::string& file, const std::string& dnsName, bool withAddress) const
{
    const std::string base = folder_ + "/" + file;
    // These extensions go in at signing, through -extfile, because `x509 -req` does not by default
    // carry them over from the request. For a.test without the address the first line is
    // subjectAltName=DNS:a.test.
    writeWholeFile(base + ".cnf",
        "subjectAltName=DNS:" + dnsName + (withAddress ? ",IP:127.0.0.1" : "") + "\nbasicConstraints=CA:FALSE\n"
            + "extendedKeyUsage=serverAuth\n");
    Issued issued {base + ".pem", base + ".key"};
    if (!run({"req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-keyout", issued.key, "-out",
            base + ".csr", "-subj", "/CN=" + dnsName})
        || !run({"x509", "-req", "-in", base + ".csr", "-CA", ca_, "-CAkey", folder_ + "/ca.key", "-CAcreateserial",
            "-out", base + ".leaf.pem", "-days", "2", "-extfile", base + ".cnf"}))
        return {};
    // TLS servers expect a chain file in this order, their own certificate first.
    writeWholeFile(issued.certificate, readWholeFile(base + ".leaf.pem") + readWholeFile(ca_));
    return issued;
}

TestAuthority::Issued TestAuthority::selfSigned(const std::string& file, const std::string& dnsName) const
{
    const std::string base = folder_ + "/" + file;
    Issued issued {base + ".pem", base + ".key"};
    if (!run({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-keyout", issued.key,
            "-out", issued.certificate, "-days", "2", "-subj", "/CN=" + dnsName, "-addext",
            "subjectAltName=DNS:" + dnsName + ",IP:127.0.0.1"}))
        return {};
    return issued;
}
