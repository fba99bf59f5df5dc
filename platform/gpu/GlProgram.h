#pragma once

#include "platform/gpu/GlFunctions.h"

#include <QStringList>

#include <string>
#include <vector>

namespace ov::gpu {

// A linked shader program. Each stage's text is the concatenation of the
// given Qt resources, so shared maths can live in its own resource.
class GlProgram {
public:
    struct Stage {
        GLenum type;
        QStringList resources;
    };

    explicit GlProgram(const GlFunctions& gl);
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    // Reads, compiles and links; on failure error() holds the compiler's text.
    bool build(const std::vector<Stage>& stages);
    GLuint id() const { return program_; }
    const std::string& error() const { return error_; }
    GLint uniform(const char* name) const;

    // The text of one resource, empty when it does not exist.
    static std::string readResource(const QString& path);

private:
    GLuint compile(const Stage& stage);

    const GlFunctions& gl_;
    GLuint program_ = 0;
    std::string error_;
};

} // namespace ov::gpu
