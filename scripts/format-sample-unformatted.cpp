// A file the format check must refuse (its own test runs the check on it).
int  badlyFormatted( int x ){return x+1;}
