#pragma once

#include <string>
#include <vector>

// A certificate authority made for one test in `folder` (with the openssl
// program), and the certificates it or nobody vouches for, as PEM files.
// Trusted only where the test puts ca() into a trust store it controls
// (SSL_CERT_FILE for OpenSSL).
class TestAuthority {
public:
    struct Issued {
        std::string certificate; // the server's certificate, then the authority's
        std::string key;
    };

    explicit TestAuthority(const std::string& folder);
    bool ready() const { return ready_; }
    const std::string& ca() const { return ca_; }

    // A server certificate for `dnsName` (and 127.0.0.1 when `withAddress`)
    // from this authority; `file` names the files.
    Issued issue(const std::string& file, const std::string& dnsName, bool withAddress) const;
    // The same signed by the certificate itself: no authority vouches for it.
    Issued selfSigned(const std::string& file, const std::string& dnsName) const;

private:
    bool run(const std::vector<std::string>& args) const;

    std::string folder_;
    std::string ca_;
    bool ready_ = false;
};
