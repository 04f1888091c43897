#pragma once
// The compiled-in list of sprite animation files, indexed by animation id:
// entry 0 is empty (no file), entries 1..636 are "data/anime/<name>.anm" in
// ascending order of their names. Generated at build time from anime.tsv.

constexpr int kAnimeFileCount = 637;

extern const char* const sprite_anime_data_file[kAnimeFileCount];
