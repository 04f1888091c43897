#!/usr/bin/perl
# Start-up script for development machines: the cabinet's own script prepares
# the board before the game runs; here there is nothing to prepare.
use strict;
use warnings;
exit 0;
