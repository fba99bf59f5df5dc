ivec3 passLevels(ivec2 p);

void main()
{
    ivec2 p = ivec2(gl_FragCoord.xy);
    // Whole levels, which the target's own conversion keeps exactly.
    fragColour = vec4(vec3(passLevels(p)) / 255.0, 1.0);
}
