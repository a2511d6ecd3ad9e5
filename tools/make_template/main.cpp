/*
 * Writes the template package to the path given as the argument; a std::exception on the way
 * becomes a message and exit status 1.
 */
#include "PackageWriter.h"
#include "TemplateParts.h"

#include <exception>
#include <iostream>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: make_template <out.xlsx>\n";
        return 2;
    }
    try {
        write_package(argv[1], template_parts());
    } catch (const std::exception& error) {
        std::cerr << "make_template: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
