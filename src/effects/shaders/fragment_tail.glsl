vec3 passColour(ivec2 p);

void main()
{
    ivec2 p = ivec2(gl_FragCoord.xy);
    // Levels are cut here as the compute pass cuts them; the target's own
    // conversion then keeps them exactly.
    fragColour = vec4(vec3(toLevels(passColour(p))) / 255.0, 1.0);
}
