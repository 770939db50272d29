package net.nend.NendModule;

import kivrobase.PlatformCalls;

/** The nend module's icon row, laid out at a height in frame pixels from the top. */
public class NendIconModule {
    public static void createNADIconViewMulti(float y, int count) {
        PlatformCalls.add("createNADIconViewMulti", y, count);
    }
}
