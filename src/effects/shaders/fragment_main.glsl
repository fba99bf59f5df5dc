ivec3 passLevels(ivec2 p)
{
    Effects e = Effects(Whitening[0], Whitening[1], Whitening[2], Whitening[3], Whitening[4], Whitening[5],
                        Whitening[6], Whitening[7], Whitening[8], Whitening[9], Whitening[10], BackGround[0],
                        BackGround[1], BackGround[2], chromaKey);
    return colourPass(p, e);
}
