#version 330 core
// The full-frame quad as a strip of four vertices, made from the vertex
// index so no vertex buffer is needed.
void main()
{
    vec2 corner = vec2(float(gl_VertexID & 1), float((gl_VertexID >> 1) & 1));
    gl_Position = vec4(corner * 2.0 - 1.0, 0.5, 1.0);
}
