/*
 * Builds a linked shader program from Qt resource text, calling OpenGL through the function table
 * it is given. build() runs compile() for each stage, attaches the resulting shader objects to a
 * new program and links it. Both steps leave their failure text in error_. A failed link puts
 * program_ back to 0, the value the destructor takes as nothing to delete. The OpenGL context must
 * be current for these calls, destruction included.
 */
#include "platform/gpu/GlProgram.h"

#include <QFile>

namespace ov::gpu {

GlProgram::GlProgram(const GlFunctions& gl)
    : gl_(gl)
{
}

GlProgram::~GlProgram()
{
    if (program_) {
        gl_.DeleteProgram(program_);
    }
}

std::string GlProgram::readResource(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return file.readAll().toStdString();
}

GLuint GlProgram::compile(const Stage& stage)
{
    std::string text;
    for (const QString& resource : stage.resources) {
        const std::string part = readResource(resource);
        // An existing but empty resource counts as missing too; either ends the stage before a
        // shader object is created.
        if (part.empty()) {
            error_ = "missing shader resource " + resource.toStdString();
            return 0;
        }
        text += part;
        // Keeps the last line of one resource from running into the first of the next, where a
        // closing // comment would swallow it.
        text += '\n';
    }
    GLuint shader = gl_.CreateShader(stage.type);
    const char* source = text.c_str();
    gl_.ShaderSource(shader, 1, &source, nullptr);
    gl_.CompileShader(shader);
    GLint compiled = GL_FALSE;
    gl_.GetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled != GL_TRUE) {
        GLint length = 0;
        gl_.GetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        // The reported length counts the terminating null, so the stored text ends with one; a
        // length of 0 still gives a one-byte buffer.
        std::string log(static_cast<size_t>(length > 0 ? length : 1), '\0');
        gl_.GetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), nullptr, log.data());
        error_ = log;
        gl_.DeleteShader(shader);
        return 0;
    }
    return shader;
}

bool GlProgram::build(const std::vector<Stage>& stages)
{
    std::vector<GLuint> shaders;
    for (const Stage& stage : stages) {
        GLuint shader = compile(stage);
        if (!shader) {
            for (GLuint s : shaders) {
                gl_.DeleteShader(s);
            }
            return false;
        }
        shaders.push_back(shader);
    }
    program_ = gl_.CreateProgram();
    for (GLuint s : shaders) {
        gl_.AttachShader(program_, s);
    }
    gl_.LinkProgram(program_);
    // An attached shader is only marked here and goes away with the program, so neither outcome of
    // the link has shaders left to release.
    for (GLuint s : shaders) {
        gl_.DeleteShader(s);
    }
    GLint linked = GL_FALSE;
    gl_.GetProgramiv(program_, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) {
        GLint length = 0;
        gl_.GetProgramiv(program_, GL_INFO_LOG_LENGTH, &length);
        std::string log(static_cast<size_t>(length > 0 ? length : 1), '\0');
        gl_.GetProgramInfoLog(program_, static_cast<GLsizei>(log.size()), nullptr, log.data());
        error_ = log;
        gl_.DeleteProgram(program_);
        program_ = 0;
        return false;
    }
    return true;
}

GLint GlProgram::uniform(const char* name) const
{
    return gl_.GetUniformLocation(program_, name);
}

} // namespace ov::gpu
