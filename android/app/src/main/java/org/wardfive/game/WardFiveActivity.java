package org.wardfive.game;

import android.os.Build;
import android.os.Bundle;
import android.view.WindowManager;

import org.libsdl.app.SDLActivity;

/** The game's activity: SDL's, with the libraries it loads and the screen's cut-outs kept clear. */
public class WardFiveActivity extends SDLActivity {
    @Override
    protected String[] getLibraries() {
        // libmain.so holds the engine and the game; the SDL libraries it links are loaded first.
        return new String[] {"c++_shared", "SDL2", "SDL2_mixer", "SDL2_ttf", "main"};
    }

    @Override
    protected void onCreate(Bundle savedInstanceState) {
        super.onCreate(savedInstanceState);
        // The picture stays clear of a notch: SDL 2 reports no insets, so the game never draws under one.
        if (Build.VERSION.SDK_INT >= Build.VERSION_CODES.P) {
            WindowManager.LayoutParams lp = getWindow().getAttributes();
            lp.layoutInDisplayCutoutMode = WindowManager.LayoutParams.LAYOUT_IN_DISPLAY_CUTOUT_MODE_NEVER;
            getWindow().setAttributes(lp);
        }
    }
}
